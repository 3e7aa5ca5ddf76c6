// Files that must never hang or crash the listing, the decoder or the folder scan.
#include "core/crypto/passwords.h"
#include "core/document/folder_scan.h"
#include "core/image/imaging.h"
#include "tests/core/image/test_support.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace veilmark::image {
namespace {

namespace fs = std::filesystem;
using testing::NoiseImage;
using testing::ScratchDir;
using Clock = std::chrono::steady_clock;

const fs::path kHostile = fs::path(VEILMARK_SOURCE_DIR) / "tests/fixtures/hostile-images";

std::string ReadAll(const fs::path& path) {
  std::string bytes(static_cast<std::size_t>(fs::file_size(path)), '\0');
  std::ifstream(path, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

TEST(ImageHandlers, ExactlyTheSixFormatsAreRegistered) {
  InitImageHandlers();  // a second call adds nothing
  std::multiset<wxBitmapType> types;
  for (const CodecInfo& c : ImageDecoders()) types.insert(c.type);
  EXPECT_EQ(types, (std::multiset<wxBitmapType>{wxBITMAP_TYPE_BMP, wxBITMAP_TYPE_PNG,
                                                wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_TIFF,
                                                wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_ICO}));
}

// The reproducers that crashed a decoder; the four that only cost time and memory at the
// size limit are left to the measured scan of the whole folder.
TEST(HostileImages, ScanCrashesNothingAndFindsNothing) {
  const crypto::SlotKeyring keyring({"quintus4072", "", "", "", ""});
  const struct {
    const char* name;
    bool decodes;
  } cases[] = {
      {"count1_noicon.ani", false}, {"ilbm24.iff", false},         {"m0159_ilbm_rle.iff", false},
      {"bmp_rle4_odd.bmp", true},   {"m0163_rle4_real.bmp", true}, {"m0368_rle4_real.bmp", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = kHostile / c.name;
    ASSERT_TRUE(fs::exists(path));
    const auto start = Clock::now();
    const ScannedImage scanned = ScanImageFile(path, keyring, true);
    EXPECT_EQ(scanned.kind, 10);
    EXPECT_TRUE(scanned.thumbnail.IsOk());
    EXPECT_EQ(scanned.width != 0, c.decodes);
    const std::string bytes = ReadAll(path);
    EXPECT_EQ(DecodeImageData(bytes.data(), bytes.size()).Empty(), !c.decodes);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  }
  // Formats dropped from the registered ones are not listed at all.
  for (const char* name : {"count1_noicon.ani", "ilbm24.iff"}) {
    EXPECT_FALSE(IsImageFile(kHostile / name)) << name;
  }
}

#ifndef _WIN32
// What `work` costs run in a child process: its exit code, the memory it took on top of what
// this process holds, and the time it took.
struct ChildCost {
  int exitCode = -1;
  std::uint64_t extraBytes = 0;
  double seconds = 0;
};

std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

ChildCost RunInChild(const std::function<bool()>& work) {
  ChildCost cost;
  const std::uint64_t before = ResidentBytes();
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return cost;
  cost.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  cost.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const std::uint64_t peak = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
  cost.extraBytes = peak > before ? peak - before : 0;
  return cost;
}
#endif

// Small files declaring huge pictures (each took 0.4 to 3.8 GB and seconds): refused by every
// path (whole picture, first rows, folder scan with its thumbnail) for a few megabytes, quickly.
TEST(HostileImages, SmallFilesDeclaringHugePicturesCostLittle) {
#ifdef _WIN32
  GTEST_SKIP() << "measured in a child process: POSIX only";
#else
  ScratchDir dir;
  // A 2 MB RLE8 bitmap of 2 x 2^26 pixels: 2^20 ends of line, then the stream ends.
  {
    const std::uint32_t stream = 1u << 21;
    const std::uint32_t offset = 14 + 40 + 1024;
    std::string bmp(offset, '\0');
    const auto put = [&bmp](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> 8 * i);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, offset + stream);
    put(10, offset);
    put(14, 40);
    put(18, 2);
    put(22, 1u << 26);
    put(26, 1 | 8 << 16);  // planes, bits
    put(30, 1);            // RLE8
    put(34, stream);
    bmp += std::string(stream, '\0');
    std::ofstream(dir / "bmp_rle8_2x2p26.bmp", std::ios::binary) << bmp;
    // The 44-byte PNG claiming 1 GiB of text, as an icon's image: wx's PNG decoder reads it.
    const std::string png = ReadAll(kHostile / "png_text_chunk_1gib.png");
    std::string icon("\0\0\1\0\1\0\0\0\0\0\1\0\x20\0", 14);
    icon += std::string(8, '\0');
    icon[14] = static_cast<char>(png.size());
    icon[18] = 22;
    std::ofstream(dir / "ico_png_text_chunk.ico", std::ios::binary) << icon + png;
  }
  const crypto::SlotKeyring keyring({"quintus4072", "", "", "", ""});
  for (const fs::path& path : {
           kHostile / "tiff_16x16_tile_16384.tif",
           kHostile / "tiff_wide_2p27x1_deflate.tif",
           kHostile / "tiff_124_bytes_2p27.tif",
           kHostile / "png_text_chunk_1gib.png",
           kHostile / "png_interlaced_11000sq.png",
           kHostile / "png_bomb_1bit_2p27.png",
           kHostile / "jpg_arith_401_bytes_16384x8192.jpg",
           kHostile / "bmp_rle8_2p27.bmp",
           kHostile / "ico_png_16384x8192.ico",
           dir / "bmp_rle8_2x2p26.bmp",
           dir / "ico_png_text_chunk.ico",
       }) {
    SCOPED_TRACE(path.filename().string());
    ASSERT_TRUE(fs::exists(path));
    const ChildCost cost = RunInChild([&path, &keyring] {
      int width = -1, height = -1;
      return DecodeImageFile(path).Empty() &&
             DecodeFirstPixels(path, 1152, width, height).Empty() && width == 0 &&
             ScanImageFile(path, keyring, true).width == 0;
    });
    EXPECT_EQ(cost.exitCode, 0);
    EXPECT_LT(cost.extraBytes, std::uint64_t{200} << 20);
    EXPECT_LT(cost.seconds, 1.0);
  }
#endif
}

// wx's icon decoder shares the BMP loader's RLE path; icons never use RLE.
TEST(HostileImages, IconWithRleBitmapIsRefused) {
  std::string icon(
      "\0\0\1\0\1\0"  // icon, one image
      "\x10\x10\x10\0\1\0\4\0"
      "\0\0\0\0\x16\0\0\0",  // size filled below, data at 22
      22);
  std::string dib(40, '\0');
  dib[0] = 40;
  dib[4] = 16;                   // width
  dib[8] = 32;                   // height: image and mask
  dib[12] = 1;                   // planes
  dib[14] = 4;                   // bits
  dib[16] = 2;                   // RLE4
  dib += std::string(64, '\0');  // palette
  dib += std::string("\xFF\x12\xFF\x34\xFF\x56\0\1", 8);
  icon += dib;
  icon[14] = static_cast<char>(dib.size());
  EXPECT_TRUE(DecodeImageData(icon.data(), icon.size()).Empty());
}

TEST(ImageFiles, OnlyRegularFilesAreOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "named pipes, devices and symbolic links of the file system: POSIX only";
#else
  ScratchDir dir;
  ASSERT_TRUE(SaveImage(NoiseImage(4, 4, false), dir / "real.png", "image/png"));
  // A pipe named like an image: opening it for reading would wait for a writer forever.
  ASSERT_EQ(::mkfifo((dir / "a.png").c_str(), 0600), 0);
  fs::create_directory(dir / "folder.png");
  fs::create_symlink(dir / "a.png", dir / "link.png");
  fs::create_symlink(dir / "real.png", dir / "good-link.png");
  const auto start = Clock::now();
  for (const fs::path& path : {dir / "a.png", dir / "folder.png", dir / "link.png",
                               fs::path("/dev/zero"), fs::path("/dev/null")}) {
    SCOPED_TRACE(path.string());
    EXPECT_FALSE(IsImageFile(path));
    EXPECT_TRUE(DecodeImageFile(path).Empty());
    EXPECT_FALSE(ReadImageFileBytes(path).has_value());
  }
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(IsImageFile(dir / "good-link.png"));
  EXPECT_EQ(DecodeImageFile(dir / "good-link.png").Width(), 4);

  // Files above the limit are not read at all.
  const auto size = fs::file_size(dir / "real.png");
  EXPECT_TRUE(ReadImageFileBytes(dir / "real.png", size).has_value());
  EXPECT_FALSE(ReadImageFileBytes(dir / "real.png", size - 1).has_value());
#endif
}

// A file rewritten while it is decoded gives some picture or none, never a crash.
TEST(ImageFiles, FileRewrittenWhileDecodedNeverCrashes) {
  ScratchDir dir;
  const fs::path path = dir / "moving.tif";
  ASSERT_TRUE(SaveImage(NoiseImage(300, 200, false), path, "image/tiff"));
  const std::string full = ReadAll(path);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (std::size_t round = 0; !stop; ++round) {
      // Rewritten in place: shorter, longer, with its directory moved about.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const std::size_t cut = (round * 7919) % full.size();
      out.write(full.data(), static_cast<std::streamsize>(round % 2 ? cut : full.size()));
      if (round % 3 == 0) out << std::string(cut % 4096, '\x55');
    }
  });
  const auto end = Clock::now() + std::chrono::milliseconds(600);
  int decoded = 0;
  while (Clock::now() < end) {
    const ArgbImage image = DecodeImageFile(path);
    if (!image.Empty()) ++decoded;
    IsImageFile(path);
  }
  stop = true;
  writer.join();
  SUCCEED() << decoded << " complete decodes";
}

}  // namespace
}  // namespace veilmark::image
