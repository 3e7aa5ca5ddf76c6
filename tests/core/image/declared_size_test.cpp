/*
 * Tests DeclaredSizeAcceptable and PictureSizeAcceptable, the checks that refuse a file whose
 * header declares a picture too large for its bytes, along with DecodeImageData, which must return
 * an empty image for such files. Encode builds a small valid file in each format. Each Case's
 * inflate function rewrites that file's header fields to declare a huge size, and the test then
 * expects the check to fail and the decode to return empty within 250 ms. Other tests cover the
 * size rule for big pictures, BMP rows past the end of the file, the old BMP header, GIF code
 * sizes and every prefix of a valid file.
 */
#include "core/image/declared_size.h"
#include "core/image/imaging.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <chrono>
#include <cstring>
#include <string>

namespace veilmark::image {
namespace {

// A small two-colour picture in the given format, as its file bytes. wx writes GIF only
// from a palette image; a hand-made one does (two pixels of data, the rest left blank).
std::string Encode(wxBitmapType type) {
  if (type == wxBITMAP_TYPE_GIF) {
    return std::string(
        "GIF89a\x10\0\x08\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\x10\0\x08\0\0"
        "\x02\x02\x44\x01\0;",
        35);
  }
  wxImage image(16, 8);
  // One white pixel per column, placed on row x % 8, gives a 16 x 8 picture of two colours.
  for (int x = 0; x < 16; ++x) image.SetRGB(x, x % 8, 255, 255, 255);
  wxMemoryOutputStream out;
  // Returns an empty string if wx cannot write the format; the first test asserts against that.
  if (!image.SaveFile(out, type)) return {};
  std::string bytes(out.GetSize(), '\0');
  out.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// Writes the low n bytes of v starting at s[at], most significant first when bigEndian; for
// example, v=0x1234 with n=2 big-endian gives 0x12 then 0x34. The string must already be long
// enough.
void Put(std::string& s, std::size_t at, std::uint32_t v, int n, bool bigEndian) {
  for (int i = 0; i < n; ++i) s[at + i] = static_cast<char>(v >> 8 * (bigEndian ? n - 1 - i : i));
}

// Reads a little-endian 32-bit value by folding in the bytes from the highest address down.
std::size_t Le32(const std::string& s, std::size_t at) {
  std::size_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

bool Acceptable(const std::string& bytes) {
  // Gives the check a reader over the string and the string's length as the file size; the reader
  // reports every requested byte as read.
  return DeclaredSizeAcceptable(
      [&](std::uint64_t offset, unsigned char* out, std::size_t size) {
        std::memcpy(out, bytes.data() + offset, size);  // the check stays within the size
        return size;
      },
      bytes.size());
}

// Each valid file is rewritten so that its header declares a huge picture.
struct Case {
  const char* name;
  wxBitmapType type;
  void (*inflate)(std::string&);
};

const Case kCases[] = {
    {"png", wxBITMAP_TYPE_PNG,
     [](std::string& s) {
       // PNG's IHDR holds width and height as big-endian 32-bit values at offsets 16 and 20.
       Put(s, 16, 60000, 4, true);
       Put(s, 20, 60000, 4, true);
     }},
    {"bmp", wxBITMAP_TYPE_BMP,
     [](std::string& s) {
       // The BMP info header holds width and height as little-endian 32-bit values at offsets 18
       // and 22.
       Put(s, 18, 21655, 4, false);
       Put(s, 22, 24768, 4, false);
     }},
    {"jpeg", wxBITMAP_TYPE_JPEG,
     [](std::string& s) {
       // Finds the first SOF0 marker; its height and width are big-endian 16-bit values 5 and 7
       // bytes after it.
       const std::size_t sof = s.find("\xFF\xC0");
       Put(s, sof + 5, 16000, 2, true);
       Put(s, sof + 7, 16000, 2, true);
     }},
    {"gif", wxBITMAP_TYPE_GIF,
     [](std::string& s) {
       // The GIF logical screen width and height are little-endian 16-bit values at offsets 6 and
       // 8.
       Put(s, 6, 30000, 2, false);
       Put(s, 8, 30000, 2, false);
     }},
    {"ico", wxBITMAP_TYPE_ICO,
     [](std::string& s) {
       // Reads the image data offset stored 12 bytes into the first icon directory entry, which
       // follows the 6-byte header.
       const std::size_t dib = Le32(s, 6 + 12);
       Put(s, dib + 8, 0xFD000040u, 4, false);  // the fuzzer's find: a negative height
     }},
    {"tiff", wxBITMAP_TYPE_TIFF,
     [](std::string& s) {
       // A TIFF beginning with 'M' is big-endian; the first IFD offset at byte 4 is read in that
       // order.
       const bool big = s[0] == 'M';
       std::size_t ifd = 0;
       for (int i = 0; i < 4; ++i)
         ifd = ifd << 8 | static_cast<unsigned char>(s[4 + (big ? i : 3 - i)]);
       const std::size_t count = static_cast<unsigned char>(s[ifd + (big ? 1 : 0)]);
       for (std::size_t e = ifd + 2; e < ifd + 2 + 12 * count; e += 12) {
         const int tag = static_cast<unsigned char>(s[e + (big ? 1 : 0)]) |
                         static_cast<unsigned char>(s[e + (big ? 0 : 1)]) << 8;
         // Tags 256 and 257 are TIFF's image width and length.
         if (tag == 256 || tag == 257) {
           Put(s, e + 2, 4, 2, big);  // LONG
           Put(s, e + 8, 60000, 4, big);
         }
       }
     }},
};

TEST(DeclaredSize, HugeDeclaredSizesAreRefusedQuicklyAndSmallImagesStillDecode) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string bytes = Encode(c.type);
    ASSERT_FALSE(bytes.empty());
    // The unaltered file must pass and decode at its real 16 x 8 size, so later refusals come from
    // the inflated header and not from the format.
    EXPECT_TRUE(Acceptable(bytes));
    const ArgbImage small = DecodeImageData(bytes.data(), bytes.size());
    EXPECT_EQ(small.Width(), 16);
    EXPECT_EQ(small.Height(), 8);

    c.inflate(bytes);
    EXPECT_FALSE(Acceptable(bytes));
    const auto start = std::chrono::steady_clock::now();
    const ArgbImage huge = DecodeImageData(bytes.data(), bytes.size());
    // The time bound shows that the decode stops early instead of working through the declared
    // size.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_TRUE(huge.Empty());
  }
}

// Past 4096 x 4096 the file must be plausible for its pixels: real photos and scans pass,
// fills, bombs and files cut short of their data do not.
TEST(DeclaredSize, BigPicturesNeedAPlausibleFileSize) {
  const struct {
    const char* name;
    std::int64_t width, height;
    std::uint64_t fileBytes, plausiblePixelsPerByte;
    bool acceptable;
  } cases[] = {
      {"8000 x 6000 RGB of 1.5 MB", 8000, 6000, 1500000, PlausiblePixelsPerByte(24), true},
      {"11000 x 11000 grey of 2 MB", 11000, 11000, 2000000, PlausiblePixelsPerByte(8), true},
      {"A4 at 600 dpi, 1 bit, 60 KB", 4960, 7016, 60000, PlausiblePixelsPerByte(1), true},
      {"4096 x 4096 of 100 bytes", 4096, 4096, 100, PlausiblePixelsPerByte(24), true},
      {"11000 x 11000 grey of 118 KB", 11000, 11000, 117710, PlausiblePixelsPerByte(8), false},
      {"2^27 x 1 grey of 130 KB", std::int64_t{1} << 27, 1, 130588, PlausiblePixelsPerByte(8),
       false},
      {"RLE 2 x 2^26 of 2 MB", 2, std::int64_t{1} << 26, 2098230, RlePlausiblePixelsPerByte(2),
       false},
      {"RLE 16384 x 1024 of 140 KB", 16384, 1024, 140000, RlePlausiblePixelsPerByte(16384), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureSizeAcceptable(c.width, c.height, c.fileBytes, 0, c.plausiblePixelsPerByte),
              c.acceptable)
        << c.name;
  }
}

TEST(DeclaredSize, BmpRowsBeyondTheFileAreRefusedAndTheOldHeaderIsRead) {
  std::string bmp = Encode(wxBITMAP_TYPE_BMP);
  EXPECT_FALSE(Acceptable(bmp.substr(0, bmp.size() - 1)));  // last row cut short
  // The 12-byte header of 16-bit sizes: 10000 x 10000 passes the pixel limit, not the file.
  std::string core = "BM" + std::string(12, '\0') + std::string(12, '\0');
  // A header size of 12 at offset 14 selects the old header, whose 16-bit width and height sit at
  // 18 and 20.
  Put(core, 14, 12, 4, false);
  Put(core, 18, 10000, 2, false);
  Put(core, 20, 10000, 2, false);
  Put(core, 24, 24, 2, false);
  // 10000 x 10000 at 24 bits needs about 300 MB of rows, far more than this 26-byte string holds.
  EXPECT_FALSE(Acceptable(core));
  EXPECT_TRUE(DecodeImageData(core.data(), core.size()).Empty());
}

TEST(DeclaredSize, GifImageWithoutAValidCodeSizeIsRefused) {
  const std::string gif = Encode(wxBITMAP_TYPE_GIF);
  EXPECT_FALSE(Acceptable(gif.substr(0, 29)));  // ends before the code size
  std::string wide = gif;
  // Byte 29 is the code size; setting it to 12 must be refused.
  wide[29] = '\x0C';
  EXPECT_FALSE(Acceptable(wide));
}

TEST(DeclaredSize, EveryPrefixOfAValidFileIsSafe) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Encode(c.type);
    // Tries every truncation from 1 byte up. The results are not checked, because each call only
    // has to run through without crashing.
    for (std::size_t n = 1; n < bytes.size(); ++n) {
      Acceptable(bytes.substr(0, n));
      DecodeImageData(bytes.data(), n);
    }
  }
}

}  // namespace
}  // namespace veilmark::image
