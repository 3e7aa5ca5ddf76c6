// The row decoders against the whole-picture path: every file gives the same pixels read
// whole, and its first rows read alone equal the same rows of the whole read, so a payload
// found before is found the same way. One table of files, every format; each row is a
// small generated picture or a fixture.
#include "core/image/decoder.h"
#include "core/image/imaging.h"
#include "tests/core/image/test_support.h"

#include <gtest/gtest.h>
#include <tiffio.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace veilmark::image {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using testing::NoiseImage;
using testing::ScratchDir;

// Fixture folder under the source tree; the table reads single files from its hostile-images
// folder and every .bmp file from its bmp folder.
const fs::path kFixtures = fs::path(VEILMARK_SOURCE_DIR) / "tests/fixtures";

// A missing or unreadable file yields an empty vector, which the table test rejects with
// ASSERT_FALSE(bytes.empty()) instead of decoding nothing.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file through a temporary stream; a failed write is not reported, so a later
// read or decode shows it.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A picture saved through the program's own encoder of `mime`.
Bytes Saved(const ArgbImage& image, const char* mime) {
  // The file is written and read back within this call, while `dir` is still in scope.
  ScratchDir dir;
  const fs::path path = dir / "picture";
  // An empty result makes the table test fail the row, so a failed save is never compared as two
  // empty decodes.
  if (!SaveImage(image, path, mime)) return {};
  return ReadFile(path);
}

// A picture written by the toolkit directly, for formats the program does not write.
Bytes WxSaved(const ArgbImage& image, wxBitmapType type) {
  // Goes through memory only: the toolkit encodes into a stream whose bytes are copied out whole.
  wxImage wx = ToWxImage(image);
  wxMemoryOutputStream out;
  if (!wx.SaveFile(out, type)) return {};
  Bytes bytes(out.GetSize());
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// A TIFF written by libtiff with the layout and sample format given, its samples random.
struct TiffLayout {
  // Table rows fill these fields by position in this order, so {3, 8, PHOTOMETRIC_RGB, -1, 1,
  // COMPRESSION_LZW} gives planar 1 and LZW, and leaves 3 rows a strip at 37 x 29.
  std::uint16_t samples = 3;
  std::uint16_t bits = 8;
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  // Written as the EXTRASAMPLES tag: 0 unspecified, 1 associated alpha, 2 unassociated alpha.
  int extra = -1;  // the one extra sample's meaning; -1: none
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t compression = COMPRESSION_NONE;
  // With the default height of 29 this gives 10 strips, the last holding 2 rows; any value of 29
  // or more gives a single strip.
  std::uint32_t rowsPerStrip = 3;
  // With 16 on the default 37 x 29 picture, 3 x 2 tiles are written and the edge tiles run past
  // the picture.
  std::uint32_t tile = 0;  // tiles of tile x tile instead of strips
  // The table uses 4 for bottom-up rows and 2 for mirrored rows.
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  int width = 37;
  int height = 29;
  std::uint16_t predictor = PREDICTOR_NONE;
  bool big = false;  // BigTIFF
};

// A narrow name is the ANSI code page on Windows: the scratch folders are not ASCII.
TIFF* CreateTiff(const fs::path& path, const char* mode) {
#ifdef _WIN32
  return TIFFOpenW(path.wstring().c_str(), mode);
#else
  return TIFFOpen(path.c_str(), mode);
#endif
}

// The output is the same on every call because both random generators have fixed seeds, so the
// damaged rows always hit the same bytes; open or write failure gives empty bytes.
Bytes Tiff(const TiffLayout& l) {
  ScratchDir dir;
  const fs::path path = dir / "picture.tif";
  // libtiff's "w8" mode writes BigTIFF.
  TIFF* tif = CreateTiff(path, l.big ? "w8" : "w");
  if (tif == nullptr) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, l.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, l.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, l.orientation);
  if (l.predictor != PREDICTOR_NONE) TIFFSetField(tif, TIFFTAG_PREDICTOR, l.predictor);
  // With JPEGCOLORMODE_RGB, libtiff takes RGB scanlines and converts them itself, so the noise
  // rows are RGB even under PHOTOMETRIC_YCBCR.
  if (l.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (l.extra >= 0) {
    const std::uint16_t meaning = static_cast<std::uint16_t>(l.extra);
    // One extra sample, so the count is 1 and the tag takes a pointer to the single value.
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &meaning);
  }
  std::vector<std::uint16_t> map;
  if (l.photometric == PHOTOMETRIC_PALETTE) {
    // Each of the red, green and blue tables holds 2^bits entries: 16 for 4 bits, 256 for 8. The
    // tables sit back to back in `map`.
    const std::size_t n = std::size_t{1} << l.bits;
    map.resize(3 * n);
    std::mt19937 random(3);
    for (auto& v : map) v = static_cast<std::uint16_t>(random());
    TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
  }
  // Every scanline or tile is filled from this one sequence, so the pixels differ per row and per
  // plane but repeat per call.
  std::mt19937 random(11);
  const auto noise = [&random](std::vector<unsigned char>& buffer) {
    for (auto& b : buffer) b = static_cast<unsigned char>(random());
  };
  bool ok = true;
  // Tiles are filled whole, edge padding included, at positions stepped by the tile size;
  // TIFFWriteTile reports failure as -1.
  if (l.tile != 0) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, l.tile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, l.tile);
    // Measured after the tile tags are set, so the buffer holds exactly one tile.
    std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(tif)));
    for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(l.height); y += l.tile) {
      for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(l.width); x += l.tile) {
        noise(tile);
        ok = ok && TIFFWriteTile(tif, tile.data(), x, y, 0, 0) >= 0;
      }
    }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
    std::vector<unsigned char> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    // For separate planes, every row of plane 0 is written before any row of plane 1, and
    // TIFFScanlineSize is the size of one plane's row.
    const int planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    for (int plane = 0; plane < planes; ++plane) {
      for (int y = 0; y < l.height; ++y) {
        noise(row);
        // Once `ok` is false the short-circuit stops all further writes, and the empty result
        // fails the row.
        ok = ok && TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y),
                                     static_cast<std::uint16_t>(plane)) == 1;
      }
    }
  }
  TIFFClose(tif);
  // Read only after TIFFClose, which writes the directory at the end of the file.
  return ok ? ReadFile(path) : Bytes{};
}

// The same bytes with `count` of them from `at` overwritten.
Bytes Damaged(Bytes bytes, std::size_t at, std::size_t count) {
  // XOR with 0xA5 changes every byte it touches. The end is clamped to the size, so a range past
  // the end flips only what exists; with size 3000, at 1000 and count 24, bytes 1000 to 1023
  // change.
  for (std::size_t i = at; i < std::min(bytes.size(), at + count); ++i) bytes[i] ^= 0xA5;
  return bytes;
}

// `Cut(Tiff({}), 12)` keeps the 8-byte header plus 4 bytes of strip data. Its directory offset
// then points past the end, because the directory is written last.
Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(std::min(bytes.size(), keep));
  return bytes;
}

// The same little-endian TIFF declaring another size (16-bit width and height fields).
Bytes WithSize(Bytes tiff, std::uint16_t width, std::uint16_t height) {
  // Little-endian read of `n` bytes. `at` throws std::out_of_range on an offset past the end, so a
  // malformed input stops the generator instead of reading stray memory.
  const auto le = [&tiff](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= std::uint32_t{tiff.at(at + i)} << 8 * i;
    return v;
  };
  // Bytes 4 to 7 give the first directory's offset. There a 2-byte count is followed by 12-byte
  // entries of tag, type, count and value.
  const std::size_t ifd = le(4, 4);
  for (std::uint32_t i = 0, count = le(ifd, 2); i < count; ++i) {
    const std::size_t entry = ifd + 2 + 12 * i;
    const std::uint32_t tag = le(entry, 2);
    // Only ImageWidth (256) and ImageLength (257) entries of type SHORT (3) are patched, in the
    // first two bytes of the value field; LONG entries are left alone.
    if ((tag != 256 && tag != 257) || le(entry + 2, 2) != 3) continue;
    const std::uint16_t value = tag == 256 ? width : height;
    tiff.at(entry + 8) = static_cast<unsigned char>(value);
    tiff.at(entry + 9) = static_cast<unsigned char>(value >> 8);
  }
  return tiff;
}

// `decodes` says whether the whole-picture path must give a picture; false rows check only that
// every path gives none.
struct Row {
  std::string name;
  std::function<Bytes()> make;
  bool decodes = true;
};

// Built anew on each call; generators run only when the test calls `make`.
std::vector<Row> Table() {
  // Third argument of NoiseImage: false for opaque noise, true for noise with alpha. The two sizes
  // differ, so a swapped width and height shows.
  const auto opaque = [] { return NoiseImage(41, 23, false); };
  const auto translucent = [] { return NoiseImage(40, 24, true); };
  std::vector<Row> rows = {
      // Formats whose row decoders come with their own rows.
      {"png-rgba", [=] { return Saved(translucent(), "image/png"); }},
      {"jpeg-baseline", [=] { return Saved(opaque(), "image/jpeg"); }},
      {"gif", [=] { return Saved(opaque(), "image/gif"); }},
      {"bmp-24", [=] { return Saved(opaque(), "image/bmp"); }},
      {"ico-alpha", [=] { return WxSaved(translucent(), wxBITMAP_TYPE_ICO); }},
      {"ico-opaque", [=] { return WxSaved(NoiseImage(16, 16, false), wxBITMAP_TYPE_ICO); }},

      {"tiff-written-rgba", [=] { return Saved(translucent(), "image/tiff"); }},
      {"tiff-written-rgb", [=] { return Saved(opaque(), "image/tiff"); }},
      {"tiff-rgb-lzw",
       [] {
         return Tiff({3, 8, PHOTOMETRIC_RGB, -1, 1, COMPRESSION_LZW});
       }},
      {"tiff-rgb-one-strip",
       [] {
         // 1000 rows a strip on a 29-row picture puts everything in one deflate strip.
         return Tiff({3, 8, PHOTOMETRIC_RGB, -1, 1, COMPRESSION_ADOBE_DEFLATE, 1000});
       }},
      {"tiff-rgba-unassociated",
       [] {
         // Four samples with extra meaning 2, unassociated alpha; the next two rows use 1,
         // associated, and 0, unspecified.
         return Tiff({4, 8, PHOTOMETRIC_RGB, 2});
       }},
      {"tiff-rgba-associated",
       [] {
         return Tiff({4, 8, PHOTOMETRIC_RGB, 1});
       }},
      {"tiff-rgb-unspecified-extra",
       [] {
         return Tiff({4, 8, PHOTOMETRIC_RGB, 0});
       }},
      {"tiff-rgb-16bit",
       [] {
         return Tiff({3, 16, PHOTOMETRIC_RGB});
       }},
      {"tiff-rgba-16bit",
       [] {
         return Tiff({4, 16, PHOTOMETRIC_RGB, 2});
       }},
      {"tiff-grey",
       [] {
         return Tiff({1, 8, PHOTOMETRIC_MINISBLACK});
       }},
      {"tiff-grey-white-is-zero",
       [] {
         return Tiff({1, 8, PHOTOMETRIC_MINISWHITE});
       }},
      {"tiff-grey-4bit",
       [] {
         return Tiff({1, 4, PHOTOMETRIC_MINISBLACK});
       }},
      {"tiff-bilevel",
       [] {
         // At one bit a sample, a 37-pixel row packs into 5 bytes, 8 pixels a byte.
         return Tiff({1, 1, PHOTOMETRIC_MINISWHITE});
       }},
      {"tiff-grey-alpha",
       [] {
         return Tiff({2, 8, PHOTOMETRIC_MINISBLACK, 2});
       }},
      {"tiff-grey-alpha-1bit",
       [] {
         return Tiff({2, 1, PHOTOMETRIC_MINISBLACK, 2});
       }},
      {"tiff-grey-alpha-16bit",
       [] {
         return Tiff({2, 16, PHOTOMETRIC_MINISBLACK, 2});
       }},
      {"tiff-palette-8bit",
       [] {
         return Tiff({1, 8, PHOTOMETRIC_PALETTE});
       }},
      {"tiff-palette-4bit",
       [] {
         return Tiff({1, 4, PHOTOMETRIC_PALETTE});
       }},
      {"tiff-cmyk",
       [] {
         return Tiff({4, 8, PHOTOMETRIC_SEPARATED});
       }},
      {"tiff-planes",
       [] {
         return Tiff({3, 8, PHOTOMETRIC_RGB, -1, PLANARCONFIG_SEPARATE});
       }},
      {"tiff-planes-alpha",
       [] {
         return Tiff({4, 8, PHOTOMETRIC_RGB, 2, PLANARCONFIG_SEPARATE, COMPRESSION_LZW});
       }},
      {"tiff-tiles",
       [] {
         // Positional: contiguous, deflate, rows-per-strip 0 (unused with tiles), 16 x 16 tiles.
         return Tiff({3, 8, PHOTOMETRIC_RGB, -1, 1, COMPRESSION_ADOBE_DEFLATE, 0, 16});
       }},
      {"tiff-tiles-alpha",
       [] {
         // Compression 1 is COMPRESSION_NONE.
         return Tiff({4, 8, PHOTOMETRIC_RGB, 2, 1, 1, 0, 16});
       }},
      {"tiff-bottom-up",
       [] {
         // Orientation 4 stores the rows bottom-up; the next row's 2 mirrors each row left to
         // right.
         return Tiff({3, 8, PHOTOMETRIC_RGB, -1, 1, 1, 3, 0, 4});
       }},
      {"tiff-mirrored",
       [] {
         return Tiff({3, 8, PHOTOMETRIC_RGB, -1, 1, 1, 3, 0, 2});
       }},
      {"tiff-big",
       [] {
         return Tiff(
             {4, 8, PHOTOMETRIC_RGB, 2, 1, COMPRESSION_LZW, 3, 0, 1, 37, 29, PREDICTOR_NONE, true});
       }},
      {"tiff-jpeg-ycbcr",
       [] {
         // 16 rows a strip splits the 29 rows into two JPEG strips.
         return Tiff({3, 8, PHOTOMETRIC_YCBCR, -1, 1, COMPRESSION_JPEG, 16});
       }},
      // Cut files keep their outcome: what the strips that are there hold, the rest filled.
      {"tiff-taller-than-its-strips", [] { return WithSize(Tiff({}), 37, 40); }},
      // Strips are written first, the directory last: damage in the middle hits the data.
      {"tiff-damaged-one-strip",
       [] {
         // One LZW strip with the horizontal predictor, so the damage sits in the middle of that
         // strip.
         const Bytes whole = Tiff({3, 8, PHOTOMETRIC_RGB, -1, 1, COMPRESSION_LZW, 1000, 0, 1, 37,
                                   29, PREDICTOR_HORIZONTAL});
         return Damaged(whole, whole.size() / 3, 24);
       }},
      {"tiff-damaged-strips",
       [] {
         const Bytes whole = Tiff({4, 8, PHOTOMETRIC_RGB, 2, 1, COMPRESSION_ADOBE_DEFLATE, 4, 0, 1,
                                   37, 29, PREDICTOR_HORIZONTAL});
         // With 4 rows a strip there are 8 strips, so the 24 flipped bytes land in one or two of
         // them and the rest stay intact.
         return Damaged(whole, whole.size() / 3, 24);
       }},
      {"tiff-cut-in-header", [] { return Cut(Tiff({}), 12); }, false},
      // Found by fuzzing: a strip whose codec runs short of data only warns.
      {"tiff-strip-short-of-data",
       [] { return ReadFile(kFixtures / "hostile-images/tiff_strip_short_of_data.tif"); }},
      {"tiff-too-large", [] { return WithSize(Tiff({}), 16384, 8193); }, false},
  };
  // Each .bmp fixture becomes a row expected to decode, named "bmp-" plus its stem. Iteration
  // order is unspecified, but rows are independent.
  for (const auto& entry : fs::directory_iterator(kFixtures / "bmp")) {
    if (entry.path().extension() != ".bmp") continue;
    rows.push_back(
        {"bmp-" + entry.path().stem().string(), [path = entry.path()] { return ReadFile(path); }});
  }
  return rows;
}

// Where two pictures first differ, or "" when they are the same.
std::string Difference(const ArgbImage& got, const ArgbImage& want) {
  // A size mismatch is reported before any pixel, as "size 40x24 vs 41x23"; two empty pictures
  // compare equal.
  if (got.Width() != want.Width() || got.Height() != want.Height()) {
    return "size " + std::to_string(got.Width()) + "x" + std::to_string(got.Height()) + " vs " +
           std::to_string(want.Width()) + "x" + std::to_string(want.Height());
  }
  for (int y = 0; y < got.Height(); ++y) {
    for (int x = 0; x < got.Width(); ++x) {
      // Scans in row-major order and reports only the first differing pixel, so one failure line
      // places the fault.
      if (got.At(x, y) != want.At(x, y)) {
        char text[96];
        std::snprintf(text, sizeof text, "pixel %d,%d: %08X vs %08X", x, y, got.At(x, y),
                      want.At(x, y));
        return text;
      }
    }
  }
  // The tests compare against "", so on failure gtest prints the message that places the
  // difference.
  return "";
}

// The rows [first, first + image height) of `whole`.
ArgbImage Band(const ArgbImage& whole, int first, int rows) {
  ArgbImage band(whole.Width(), rows);
  // Copies rows * width values starting at Row(first). This relies on the picture's rows being
  // contiguous and on first + rows not exceeding the height.
  std::copy_n(whole.Row(first), static_cast<std::size_t>(rows) * whole.Width(), band.Data());
  return band;
}

TEST(RowDecoders, WholeAndFirstRowsEqualTheWholePicturePath) {
  for (const Row& row : Table()) {
    SCOPED_TRACE(row.name);
    const Bytes bytes = row.make();
    // Empty bytes mean the generator failed, not that the format was refused.
    ASSERT_FALSE(bytes.empty());
    const ArgbImage reference = DecodeImageDataWhole(bytes.data(), bytes.size());
    // For "tiff-cut-in-header" and "tiff-too-large" the reference must be empty, and
    // DecodeImageData must then give an empty picture too.
    ASSERT_EQ(!reference.Empty(), row.decodes);
    const ArgbImage whole = DecodeImageData(bytes.data(), bytes.size());
    EXPECT_EQ(Difference(whole, reference), "");
    // A refused file has no rows to read in bands.
    if (reference.Empty()) continue;

    // Detection's reads: the first rows alone, then the rest in uneven bands.
    const int height = reference.Height();
    // A fresh reader for each of 1, 2 and 5 first rows, clamped to the height; a one-row fixture
    // tries 1 three times.
    for (const int first : {1, std::min(height, 2), std::min(height, 5)}) {
      ImageReader reader;
      ASSERT_TRUE(reader.Open(MemorySource(bytes.data(), bytes.size())));
      ASSERT_EQ(reader.Width(), reference.Width());
      ASSERT_EQ(reader.Height(), height);
      ArgbImage band(reference.Width(), first);
      ASSERT_EQ(reader.ReadRows(band.Data(), first), first);
      EXPECT_EQ(Difference(band, Band(reference, 0, first)), "") << "first " << first;
      // Bands after the first rows grow by 4: 3, 7, 11, 15 and on. At height 29 after 5 first rows
      // they start at 5, 8, 15 and 26, the last clamped to 3 rows.
      for (int next = first, step = 3; next < height; next += step, step += 4) {
        const int rows = std::min(step, height - next);
        band.Resize(reference.Width(), rows);
        ASSERT_EQ(reader.ReadRows(band.Data(), rows), rows);
        EXPECT_EQ(Difference(band, Band(reference, next, rows)), "")
            << "rows from " << next << " after " << first;
      }
      // Damaged and cut rows also pass through with no failure flag, since their rows equal the
      // whole-picture reference.
      EXPECT_FALSE(reader.Failed());
    }
  }
}

TEST(RowDecoders, FirstPixelsOfAFileAreTheRowsThatHoldThem) {
  ScratchDir dir;
  const fs::path path = dir / "picture.tif";
  // 100 x 30 RGBA, LZW, 3 rows a strip, so the pixel counts below map to whole rows simply.
  WriteFile(path, Tiff({4, 8, PHOTOMETRIC_RGB, 2, 1, COMPRESSION_LZW, 3, 0, 1, 100, 30}));
  const ArgbImage whole = DecodeImageFile(path);
  ASSERT_EQ(whole.Width(), 100);
  const struct {
    std::uint64_t pixels;
    int rows;
  } cases[] = {{1, 1}, {100, 1}, {101, 2}, {1152, 12}, {1u << 20, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixels);
    int width = 0, height = 0;
    const ArgbImage first = DecodeFirstPixels(path, c.pixels, width, height);
    // `width` and `height` report the whole picture's size, not the size of the rows returned.
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 30);
    EXPECT_EQ(Difference(first, Band(whole, 0, c.rows)), "");
  }
  // Preset to 1 so the test can see that a missing file resets both to 0.
  int width = 1, height = 1;
  EXPECT_TRUE(DecodeFirstPixels(dir / "missing.tif", 1152, width, height).Empty());
  EXPECT_EQ(width + height, 0);
}

// Grey with alpha on one plane: white-is-zero turns the grey round but not the alpha, and
// samples of every depth are read at their depth.
TEST(RowDecoders, GreyWithAlphaReadsEachSampleAtItsDepth) {
  // Worked case, 8-bit white-is-zero: grey 200 with alpha 0 becomes grey 55 (0x37) with alpha 0,
  // giving 0x00373737. At 4 bits, grey F with alpha 0 widens to 0xFF with alpha 0, giving
  // 0x00FFFFFF.
  const struct {
    std::uint16_t bits;
    std::uint16_t photometric;
    Bytes row;  // four pixels of grey, alpha
    std::vector<Argb> want;
  } cases[] = {
      {8,
       PHOTOMETRIC_MINISWHITE,
       {0, 255, 255, 255, 200, 0, 55, 128},
       {0xFFFFFFFF, 0xFF000000, 0x00373737, 0x80C8C8C8}},
      {4,
       PHOTOMETRIC_MINISBLACK,
       {0xF0, 0x8F, 0x3C, 0x01},
       {0x00FFFFFF, 0xFF888888, 0xCC333333, 0x11000000}},
      {2, PHOTOMETRIC_MINISWHITE, {0xD2, 0x70}, {0x55000000, 0xAAFFFFFF, 0xFFAAAAAA, 0x00FFFFFF}},
      {1, PHOTOMETRIC_MINISWHITE, {0x9C}, {0x00000000, 0xFFFFFFFF, 0xFF000000, 0x00FFFFFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    ScratchDir dir;
    const fs::path path = dir / "grey.tif";
    TIFF* tif = CreateTiff(path, "w");
    ASSERT_NE(tif, nullptr);
    const std::uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, c.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    Bytes row = c.row;
    // TIFFWriteScanline takes a non-const buffer, hence the copy of the case's row; the picture is
    // this single row.
    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), 0, 0), 1);
    TIFFClose(tif);
    const ArgbImage image = DecodeImageFile(path);
    ASSERT_EQ(image.Width(), 4);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.At(x, 0), c.want[x]) << x;
  }
}

// Files are listed by a short signature, but only a full one reaches a decoder: the
// toolkit's GIF decoder crashed on a file that began "GIF" and then went astray.
TEST(RowDecoders, ListedFilesWithoutTheFullSignatureAreNotDecoded) {
  ScratchDir dir;
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"gif", ReadFile(kFixtures / "hostile-images/gif_unknown_version.gif")},
      {"tiff", {'I', 'I', 0, 0, 8, 0, 0, 0, 0, 0}},
      {"png", {0x89, 'P', 'N', 'G', 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is longer than the short signatures, so listing accepts it. Here both the file
    // path and the memory path must refuse it.
    ASSERT_GT(c.bytes.size(), 4u);
    WriteFile(dir / c.name, c.bytes);
    EXPECT_TRUE(IsImageFile(dir / c.name));
    EXPECT_TRUE(DecodeImageFile(dir / c.name).Empty());
    EXPECT_TRUE(DecodeImageData(c.bytes.data(), c.bytes.size()).Empty());
  }
}

// A file is listed as an image by exactly the signatures the toolkit's readers have always
// accepted, so a folder lists the same files as before.
TEST(RowDecoders, ListingAcceptsTheSignaturesItAlwaysDid) {
  ScratchDir dir;
  // Fixed seed: the 300 random heads are the same on every run.
  std::mt19937 random(17);
  std::vector<std::string> heads = {
      "",
      "I",
      "II",
      "MM*",
      "IM",
      "GIF",
      "GI",
      "GIF99",
      "\x89PNG",
      "\x89PN",
      "\xFF\xD8",
      "\xFF",
      "\xFF\xD9",
      "BM",
      "B",
      "BA",
      "P6\n",
      "\x0A\x05\x01\x08",
      "RIFF",
      std::string("\0\0\1\0\1\0", 6),
      std::string("\0\0\1\0\0\0", 6),
      std::string("\0\0\1\0\0\1", 6),
      std::string("\0\0\2\0\1\0", 6),
      std::string("\0\0\1\0", 4),
      std::string("\0\0\1\0\1", 5),
      std::string("\1\0\1\0\1\0", 6),
  };
  for (int i = 0; i < 300; ++i) {
    // Heads of 1 to 12 bytes from the 12-character alphabet below; `% 12` never reaches the
    // literal's terminating NUL.
    std::string head(1 + random() % 12, '\0');
    // Mostly signature-like first bytes, so that near misses are tried too.
    for (char& c : head) c = "\0\1\2IMGBFP\x89\xFF\xD8"[random() % 12];
    heads.push_back(head);
  }
  for (const std::string& head : heads) {
    // One probe file is overwritten for each head, so every check sees only the current bytes.
    WriteFile(dir / "probe", Bytes(head.begin(), head.end()));
    // Silences the toolkit's log messages while CanRead probes malformed heads.
    wxLogNull quiet;
    wxMemoryInputStream stream(head.data(), head.size());
    EXPECT_EQ(IsImageFile(dir / "probe"), wxImage::CanRead(stream))
        << ::testing::PrintToString(head);
  }
}

}  // namespace
}  // namespace veilmark::image
