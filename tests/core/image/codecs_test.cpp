/*
 * Tests the image file layer by saving ArgbImages through SaveImage and reading them back with
 * DecodeImageFile or DecodeImageData, so each encoder is checked together with its decoder.
 * Lossless formats must return every pixel exactly, while lossy ones only have to stay close. The
 * failure cases check two things: a refused save leaves the target and its folder as they were,
 * and unreadable inputs fail the probe and decode to a 0 x 0 image. The output path, MIME lookup,
 * codec lists and file-dialog filter strings are compared against exact expected values.
 */
#include "core/image/imaging.h"
#include "core/base/wx_text.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include <fstream>
#include <set>

namespace veilmark::image {
namespace {

namespace fs = std::filesystem;
using testing::NoiseImage;
using testing::ScratchDir;

// Writes the string's bytes unchanged in binary mode; the temporary stream is closed, and so
// flushed, at the end of the statement.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Sizes the buffer from file_size before reading, so the file must exist and keep its size between
// the two calls.
std::string ReadBytes(const fs::path& path) {
  std::string bytes(static_cast<std::size_t>(fs::file_size(path)), '\0');
  std::ifstream(path, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

TEST(ImageFiles, LosslessFormatsKeepEveryValue) {
  ScratchDir dir;
  const struct {
    const char* mime;
    bool keepsAlpha;
  } formats[] = {{"image/png", true}, {"image/bmp", false}, {"image/tiff", true}};
  // Each format is tried with opaque and translucent noise, and the reload must match pixel for
  // pixel.
  for (const auto& f : formats) {
    for (const bool translucent : {false, true}) {
      // An odd width exercises row padding.
      const ArgbImage original = NoiseImage(97, 61, translucent);
      // The same extension-less path is reused each round, so SaveImage must replace it and the
      // decoder must find the format from the contents.
      const fs::path path = dir / "noise";
      ASSERT_TRUE(SaveImage(original, path, f.mime)) << f.mime;
      const ArgbImage back = DecodeImageFile(path);
      ASSERT_EQ(back.Width(), 97) << f.mime;
      ASSERT_EQ(back.Height(), 61) << f.mime;
      for (std::size_t i = 0; i < original.PixelCount(); ++i) {
        // BMP is saved without alpha, so the expected value forces the alpha byte to 0xFF; for
        // example 0x40123456 should come back as 0xFF123456.
        const Argb want = f.keepsAlpha ? original.Data()[i] : original.Data()[i] | 0xFF000000u;
        ASSERT_EQ(back.Data()[i], want) << f.mime << " translucent " << translucent << " at " << i;
      }
    }
  }
}

TEST(ImageFiles, LossyFormatsWriteAndReload) {
  ScratchDir dir;
  ArgbImage gradient(64, 48);
  // Two channels rise with x and y (x*4 up to 252, y*5 up to 235) and the third stays 0x80, a
  // smooth picture that lossy encoders handle well.
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      gradient.At(x, y) = stego::MakeArgb(0xFF, static_cast<std::uint8_t>(x * 4),
                                          static_cast<std::uint8_t>(y * 5), 0x80);
    }
  }
  for (const char* mime : {"image/jpeg", "image/gif"}) {
    const fs::path path = dir / "gradient";
    ASSERT_TRUE(SaveImage(gradient, path, mime)) << mime;
    const ArgbImage back = DecodeImageFile(path);
    ASSERT_EQ(back.Width(), 64) << mime;
    ASSERT_EQ(back.Height(), 48) << mime;
    std::set<Argb> colours;
    long error = 0;
    for (std::size_t i = 0; i < back.PixelCount(); ++i) {
      colours.insert(back.Data()[i]);
      const Argb a = back.Data()[i];
      const Argb b = gradient.Data()[i];
      // Sums absolute differences over the three low bytes (shifts 0, 8 and 16); alpha is left out
      // and checked on its own as fully opaque.
      for (int shift = 0; shift < 24; shift += 8) {
        error +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
      }
      ASSERT_EQ(a >> 24, 0xFFu) << mime;
    }
    // The mean error per colour channel must be under 8 levels: 64*48 pixels give 9216 samples, so
    // the total must stay below 73728.
    EXPECT_LT(error / static_cast<long>(back.PixelCount() * 3), 8) << mime;
    if (std::string(mime) == "image/gif") {
      // GIF stores a palette, so the reload can hold at most 256 distinct colours.
      EXPECT_LE(colours.size(), 256u);
    }
  }
}

TEST(ImageFiles, SaveReplacesOnlyOnSuccessAndRefusesUnknownTypes) {
  ScratchDir dir;
  const ArgbImage image = NoiseImage(16, 16, false);
  const fs::path target = dir / "out.png";
  // Known old contents show whether any refused save touched the target.
  WriteBytes(target, "old contents");

  EXPECT_FALSE(SaveImage(image, target, "image/PNG"));  // MIME types match exactly
  // Aliases and unknown types, an empty image, and replaceExisting=false on an existing file must
  // all be refused.
  EXPECT_FALSE(SaveImage(image, target, "image/x-bmp"));
  EXPECT_FALSE(SaveImage(image, target, "image/pcx"));
  EXPECT_FALSE(SaveImage(ArgbImage(), target, "image/png"));
  EXPECT_FALSE(SaveImage(image, target, "image/png", /*replaceExisting=*/false));
  // None of the refused saves may have changed the old bytes.
  EXPECT_EQ(ReadBytes(target), "old contents");

  // The rename fails onto a folder: nothing is left behind.
  fs::create_directory(dir / "taken.png");
  EXPECT_FALSE(SaveImage(image, dir / "taken.png", "image/png"));
  // A missing parent folder also fails, and the entry count below shows it is not created.
  EXPECT_FALSE(SaveImage(image, dir / "missing" / "x.png", "image/png"));
  EXPECT_TRUE(fs::is_directory(dir / "taken.png"));

  ASSERT_TRUE(SaveImage(image, target, "image/png"));
  ASSERT_TRUE(SaveImage(image, target, "image/png"));  // a second save overwrites
  // Whole images are compared with operator==, so the PNG round trip must be exact.
  EXPECT_TRUE(DecodeImageFile(target) == image);
  int entries = 0;
  // Counting what remains shows that the failed and replaced saves left no temporary files behind.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2);  // out.png and the folder: no temporary files
}

// Palette and grey files decode to full ARGB, so writing a pixel really stores the value.
TEST(ImageFiles, PaletteAndGreyFilesDecodeToWritableArgb) {
  ScratchDir dir;
  wxImage source(16, 8, false);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      // level is x*16 + y, so pixel (5, 3) starts at 83 before wx converts it.
      const auto level = static_cast<unsigned char>(x * 16 + y);
      source.SetRGB(x, y, level, level, level);
    }
  }
  const struct {
    int format;
    char colourType;  // the IHDR colour type byte of the file written
  } kinds[] = {{wxPNG_TYPE_PALETTE, 3}, {wxPNG_TYPE_GREY, 0}};
  for (const auto& kind : kinds) {
    wxImage copy = source.Copy();
    // Asks wx to write an indexed or a grey PNG instead of RGB.
    copy.SetOption(wxIMAGE_OPTION_PNG_FORMAT, kind.format);
    const fs::path path = dir / "levels.png";
    ASSERT_TRUE(copy.SaveFile(FromUtf8(path.u8string()), wxBITMAP_TYPE_PNG));
    // Confirms the file really has the requested colour type before the decoder is tested on it.
    ASSERT_EQ(ReadBytes(path).at(25), kind.colourType);

    // wx's grey conversion shifts some levels: compare with what the file holds.
    const wxImage stored(FromUtf8(path.u8string()), wxBITMAP_TYPE_PNG);
    ArgbImage decoded = DecodeImageFile(path);
    ASSERT_EQ(decoded.Width(), 16);
    Argb pixel = 0;
    ASSERT_TRUE(decoded.GetPixel(5, 3, pixel));
    // The pixel is grey, so its red channel alone gives the expected level for all three channels.
    const Argb level = stored.GetRed(5, 3);
    EXPECT_EQ(pixel, 0xFF000000u | level << 16 | level << 8 | level);
    // A one-bit change survives saving and reloading only if the decoded image holds full ARGB
    // values rather than palette indices or a single grey level.
    ASSERT_TRUE(decoded.SetPixel(5, 3, pixel ^ 1));
    ASSERT_TRUE(SaveImage(decoded, dir / "written.png", "image/png"));
    EXPECT_EQ(DecodeImageFile(dir / "written.png").At(5, 3), pixel ^ 1);
  }
}

TEST(ImageFiles, MaskColourBecomesTransparent) {
  wxImage masked(2, 1, false);
  masked.SetRGB(0, 0, 1, 2, 3);
  masked.SetRGB(1, 0, 4, 5, 6);
  // The mask colour matches pixel (1, 0), which FromWxImage turns into alpha 0 while keeping its
  // RGB.
  masked.SetMaskColour(4, 5, 6);
  const ArgbImage argb = FromWxImage(masked);
  EXPECT_EQ(argb.At(0, 0), 0xFF010203u);
  EXPECT_EQ(argb.At(1, 0), 0x00040506u);
  // Opaque noise converts without an alpha channel; an image with a transparent pixel keeps one.
  EXPECT_FALSE(ToWxImage(NoiseImage(4, 4, false)).HasAlpha());
  EXPECT_TRUE(ToWxImage(argb).HasAlpha());
}

TEST(ImageFiles, ProbeReadsHeadersAndFailedDecodesAreEmpty) {
  ScratchDir dir;
  const ArgbImage image = NoiseImage(8, 8, false);
  // Each of the five formats must pass the probe once written.
  for (const char* mime : {"image/png", "image/bmp", "image/tiff", "image/jpeg", "image/gif"}) {
    ASSERT_TRUE(SaveImage(image, dir / "probe", mime));
    EXPECT_TRUE(IsImageFile(dir / "probe")) << mime;
  }
  ASSERT_TRUE(SaveImage(image, dir / "full.png", "image/png"));
  const std::string png = ReadBytes(dir / "full.png");
  // Three bytes hold only part of the PNG signature.
  WriteBytes(dir / "cut.png", png.substr(0, 3));
  WriteBytes(dir / "notes.png", "This is a text file, not an image.\n");
  WriteBytes(dir / "empty.png", "");
  fs::create_directory(dir / "folder.png");
  // Encrypted files are random bytes; formats without a real signature would list some.
  std::string random(512, '\0');
  // The fixed seed gives the same random tail on every run.
  std::mt19937 generator(5);
  for (char& c : random) c = static_cast<char>(generator());
  // Each file starts with a short prefix that another format might take for a header, followed by
  // the random tail; both files must still be refused.
  WriteBytes(dir / "pcx-like.cry", "\x0A\x05\x01\x08" + random);
  WriteBytes(dir / "pnm-like.cry", "P6\n" + random);
  for (const char* name : {"cut.png", "notes.png", "empty.png", "folder.png", "missing.png",
                           "pcx-like.cry", "pnm-like.cry"}) {
    // Every bad input must fail the probe and also decode to a 0 x 0 image.
    EXPECT_FALSE(IsImageFile(dir / name)) << name;
    const ArgbImage failed = DecodeImageFile(dir / name);
    EXPECT_EQ(failed.Width(), 0) << name;
    EXPECT_EQ(failed.Height(), 0) << name;
  }
  // A header that promises more than the file holds is listed but does not decode.
  WriteBytes(dir / "truncated.png", png.substr(0, png.size() / 2));
  // Unlike cut.png, this file keeps a complete header, so the refusal has to come from the decode.
  EXPECT_TRUE(DecodeImageFile(dir / "truncated.png").Empty());

  ArgbImage failed;
  // Seeded with a non-zero value to show that a failed GetPixel sets the output to 0 instead of
  // leaving it alone.
  Argb pixel = 0x12345678u;
  EXPECT_FALSE(failed.GetPixel(0, 0, pixel));
  EXPECT_EQ(pixel, 0u);
  EXPECT_FALSE(failed.SetPixel(0, 0, 1));
}

TEST(ImageFiles, BytesInMemoryDecodeLikeTheFile) {
  ScratchDir dir;
  // An odd-sized translucent image; decoding from memory must give exactly what decoding the saved
  // file gives.
  const ArgbImage image = NoiseImage(33, 21, true);
  for (const char* mime : {"image/png", "image/bmp", "image/tiff", "image/jpeg", "image/gif"}) {
    ASSERT_TRUE(SaveImage(image, dir / "file", mime));
    const std::string bytes = ReadBytes(dir / "file");
    const ArgbImage fromFile = DecodeImageFile(dir / "file");
    ASSERT_FALSE(fromFile.Empty()) << mime;
    EXPECT_TRUE(DecodeImageData(bytes.data(), bytes.size()) == fromFile) << mime;
    // Cut short, they decode as the cut file does (nothing, or a partly grey JPEG): the
    // decoder reads no further than it was given.
    const std::string half = bytes.substr(0, bytes.size() / 2);
    WriteBytes(dir / "half", half);
    EXPECT_TRUE(DecodeImageData(half.data(), half.size()) == DecodeImageFile(dir / "half")) << mime;
  }
  const std::string text = "This is a text file, not an image.\n";
  EXPECT_TRUE(DecodeImageData(text.data(), text.size()).Empty());
  // A zero length and a null pointer with a non-zero length both give an empty image.
  EXPECT_TRUE(DecodeImageData(text.data(), 0).Empty());
  EXPECT_TRUE(DecodeImageData(nullptr, 10).Empty());
}

TEST(ImageFiles, OutputPathAndMimeType) {
  const struct {
    const char* folder;
    const char* name;
    bool embedded;
    const char* extension;
    const char* expected;  // relative to the folder
  } cases[] = {
      {"pics", "beach.jpg", true, "png", "beach_steg.png"},
      {"pics", "beach.jpg", false, "tiff", "beach_conv.tiff"},
      {"pics", "photo.jpeg", false, "jpg", "photo_conv.jpg"},
      {"my.pics", "scan", false, "bmp", "scan_conv.bmp"},
      {"pics", "scan", false, "bmp", "scan_conv.bmp"},
      {"pics", "a.b.png", false, "gif", "a.b_conv.gif"},
  };
  // The output name is the stem plus _steg when embedded or _conv otherwise, then the new
  // extension; only the last dot of the name is dropped, so a.b.png becomes a.b_conv.gif, and a
  // dot in the folder name is kept.
  for (const auto& c : cases) {
    EXPECT_EQ(SaveOutputPath(c.folder, c.name, c.embedded, c.extension),
              fs::path(c.folder) / c.expected)
        << c.name;
  }
  const char* mimes[][2] = {{"png", "image/png"},
                            {"bmp", "image/bmp"},
                            {"tiff", "image/tiff"},
                            {"jpg", "image/jpeg"},
                            {"gif", "image/gif"}};
  // jpg must map to image/jpeg.
  for (const auto& m : mimes) EXPECT_EQ(MimeTypeForExtension(m[0]), m[1]);
}

TEST(Codecs, ListsNameTheFormats) {
  std::set<std::string> encoderMimes;
  // A set ignores order and repeats, so exactly these five MIME types must be offered for writing.
  for (const CodecInfo& c : ImageEncoders()) encoderMimes.insert(c.mimeType);
  EXPECT_EQ(encoderMimes, (std::set<std::string>{"image/png", "image/bmp", "image/tiff",
                                                 "image/jpeg", "image/gif"}));
  bool sawBmp = false;
  bool sawJpeg = false;
  for (const CodecInfo& c : ImageDecoders()) {
    // The decoder list must report BMP under image/bmp only, never under the x-bmp alias.
    EXPECT_NE(c.mimeType, "image/x-bmp");
    if (c.mimeType == "image/bmp") {
      sawBmp = true;
      EXPECT_EQ(c.description, "BMP");
      EXPECT_EQ(c.extensions, "*.bmp");
    }
    if (c.mimeType == "image/jpeg") {
      sawJpeg = true;
      EXPECT_EQ(c.description, "JPEG");
      EXPECT_EQ(c.extensions, "*.jpg;*.jpeg;*.jpe");
    }
  }
  EXPECT_TRUE(sawBmp);
  EXPECT_TRUE(sawJpeg);
}

TEST(Codecs, FilterStrings) {
  // The upper-case pattern shows that the filter builders lower-case extensions, so *.PNG appears
  // as *.png.
  const CodecInfo png{"PNG", "*.PNG", "image/png", wxBITMAP_TYPE_PNG};
  const CodecInfo jpeg{"JPEG", "*.jpg;*.jpeg", "image/jpeg", wxBITMAP_TYPE_JPEG};
  // Each filter is a run of description|pattern pairs joined by |, and the image filters end with
  // an extra |; an empty codec list still keeps the pairs, with blank patterns.
  const struct {
    std::string filter;
    std::string expected;
  } cases[] = {
      {BuildImageFilter({png}),
       "All Image Files|*.png|All Files (*.*)|*.*|PNG files(*.png)|*.png||"},
      {BuildImageFilter({png, jpeg}),
       "All Image Files|*.png;*.jpg;*.jpeg|All Files (*.*)|*.*|PNG files(*.png)|*.png|"
       "JPEG files(*.jpg;*.jpeg)|*.jpg;*.jpeg||"},
      {BuildImageFilter({}), "All Image Files||All Files (*.*)|*.*||"},
      {BuildAllFilesFilter(), "All Files (*.*)|*.*|"},
      // A file to hide is rarely an image: all files come first and are the default.
      {BuildFileToHideFilter({png, jpeg}),
       "All Files (*.*)|*.*|All Image Files|*.png;*.jpg;*.jpeg|PNG files(*.png)|*.png|"
       "JPEG files(*.jpg;*.jpeg)|*.jpg;*.jpeg||"},
      {BuildFileToHideFilter({}), "All Files (*.*)|*.*|All Image Files|||"},
      {BuildEncryptedFilter(), "Encrypted Files (*.cry)|*.cry|"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.filter, c.expected);
  }
}

}  // namespace
}  // namespace veilmark::image
