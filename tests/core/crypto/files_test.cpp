/*
 * Checks the file encryption layer against the in-memory cipher and against the ways the file
 * system can fail. Each FilesTest case works in the scratch folder that TempFolder provides: it
 * writes inputs with WriteFile, calls EncryptFile, DecryptFile or DecryptFileWithSlots, and checks
 * the returned FileStatus. Names() then shows whether any temporary or partial output was left
 * beside the expected files. keys_ and otherKeys_ are derived once for each test, so all cases in
 * a test share the same key material. Failure cases write a target first and compare it
 * afterwards, so a failed call must leave older files byte for byte.
 */
#include "core/crypto/files.h"

#include "core/base/atomic_file.h"

#include "tests/core/crypto/test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace veilmark::crypto {
namespace {

using testutil::PatternBytes;
using testutil::ReadFile;
using testutil::WriteFile;
namespace fs = std::filesystem;

// Sizes at, just below and just above this value and its multiples cross the chunk boundary named
// in the comment on the round-trip test.
constexpr std::size_t kMiB = std::size_t{1} << 20;

class FilesTest : public testutil::TempFolder {
 protected:
  const KeyAndIV keys_ = DeriveKeyAndIV("quintus4072");
  // Comes from a different password, so decrypting a keys_ file with it must end in
  // kWrongPassword.
  const KeyAndIV otherKeys_ = DeriveKeyAndIV("another-password");
};

// Sizes around the block size and the engine's 1 MiB chunk, where the streaming loops
// change course (padding block, held-back last block).
TEST_F(FilesTest, RoundTripMatchesOneShotCipher) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
                           std::size_t{17}, kMiB - 1, kMiB, kMiB + 1, kMiB + 16, 2 * kMiB + 5}) {
    SCOPED_TRACE(size);
    const std::string plain = PatternBytes(size, static_cast<unsigned>(size) + 1);
    WriteFile(Path("plain"), plain);
    ASSERT_EQ(EncryptFile(Path("plain"), Path("plain.cry"), keys_), FileStatus::kOk);
    const std::string cry = ReadFile(Path("plain.cry"));
    // A zero-byte input becomes 16 bytes, as the empty-file test pins down, so even the smallest
    // .cry is one full block.
    EXPECT_EQ(cry.size(), PaddedLength(size));
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of binary
    // bytes.
    EXPECT_TRUE(cry == EncryptBytes(keys_, plain));  // no other bytes: no header, no trailer
    ASSERT_EQ(DecryptFile(Path("plain.cry"), Path("back"), keys_), FileStatus::kOk);
    EXPECT_TRUE(ReadFile(Path("back")) == plain);
    // Each round replaces "back" and "plain.cry" from the round before, so the default options
    // must overwrite; Names() also fails on any leftover temporary file.
    EXPECT_EQ(Names(), (std::vector<std::string>{"back", "plain", "plain.cry"}));
  }
}

TEST_F(FilesTest, EmptyFileGivesOneKnownBlock) {
  WriteFile(Path("empty"), "");
  ASSERT_EQ(EncryptFile(Path("empty"), Path("empty.cry"), DerivePasswordKeys("quintus4072")),
            FileStatus::kOk);
  // A fixed expected block ties the key derivation and the padding of an empty input to known
  // output, so a change to either fails here.
  EXPECT_EQ(ReadFile(Path("empty.cry")),
            std::string("\x3E\x8A\x9C\xB8\xB1\xD7\x5E\x2C\x1C\xA4\x82\x10\x0B\x65\xDC\x6A", 16));
  ASSERT_EQ(DecryptFile(Path("empty.cry"), Path("out"), DerivePasswordKeys("quintus4072")),
            FileStatus::kOk);
  // An empty .cry decrypts to an empty file that exists, not to a missing output.
  EXPECT_TRUE(fs::exists(Path("out")));
  EXPECT_EQ(fs::file_size(Path("out")), 0u);
}

TEST_F(FilesTest, OutputTakesThePermissionsOfItsSource) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files have no POSIX permission bits";
#else
  WriteFile(Path("private"), "secret");
  fs::permissions(Path("private"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(EncryptFile(Path("private"), Path("private.cry"), keys_), FileStatus::kOk);
  // Masking with perms::all keeps only the nine read, write and execute bits, so the check is
  // exactly owner read and write, with nothing for group or others.
  EXPECT_EQ(fs::status(Path("private.cry")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
}

// A failed decryption leaves no output and never touches a file that was there before. What is
// plainly no .cry file (a block of one repeated byte, which a cipher never writes) is refused
// as such, also where the right password's padding check passes.
TEST_F(FilesTest, FailedDecryptionKeepsExistingTarget) {
  const std::string valid = EncryptBytes(keys_, PatternBytes(5000));
  const std::string large = EncryptBytes(keys_, PatternBytes(3 * kMiB));
  const std::string lastTwo = large.substr(large.size() - 32);
  std::string wipedInside = large;
  // Two MiB plus 64 lies in the third chunk, so earlier chunks have already been decrypted when
  // the damage is found; no output may appear even then.
  std::fill_n(wipedInside.begin() + 2 * kMiB + 64, 16, '\xFF');  // far past the first check
  struct Case {
    const char* name;
    std::string cry;
    const char* password;
    FileStatus status;
  } cases[] = {
      {"wrong password", valid, "another-password", FileStatus::kWrongPassword},
      {"not a multiple of 16", valid.substr(0, valid.size() - 1), "quintus4072",
       FileStatus::kWrongPassword},
      {"empty file", "", "quintus4072", FileStatus::kWrongPassword},
      {"last block of one byte", valid.substr(0, valid.size() - 16) + std::string(16, 'x'),
       "quintus4072", FileStatus::kNotEncrypted},
      {"sparse file ending in a real .cry's last blocks", std::string(kMiB, '\0') + lastTwo,
       "quintus4072", FileStatus::kNotEncrypted},
      {"zeros at the start", std::string(64, '\0') + valid.substr(64), "quintus4072",
       FileStatus::kNotEncrypted},
      {"a wiped block deep inside", wipedInside, "quintus4072", FileStatus::kNotEncrypted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only "quintus4072" selects keys_; the table's one other password maps to otherKeys_.
    const KeyAndIV* keys = std::string(c.password) == "quintus4072" ? &keys_ : &otherKeys_;
    WriteFile(Path("doc.cry"), c.cry);
    WriteFile(Path("doc"), "precious older version");
    EXPECT_EQ(DecryptFile(Path("doc.cry"), Path("doc"), *keys), c.status);
    EXPECT_EQ(ReadFile(Path("doc")), "precious older version");
    EXPECT_TRUE(ReadFile(Path("doc.cry")) == c.cry);
    EXPECT_EQ(Names(), (std::vector<std::string>{"doc", "doc.cry"}));
    // Second round without a target: the status must stay the same and no "doc" may be created,
    // either by DecryptFile or by the slot path below.
    fs::remove(Path("doc"));
    EXPECT_EQ(DecryptFile(Path("doc.cry"), Path("doc"), *keys), c.status);
    const SlotDecryption slots = DecryptFileWithSlots(
        Path("doc.cry"), Path("doc"), SlotKeyring(PasswordSlots{c.password, "", "", "", ""}));
    EXPECT_EQ(slots.status, c.status);
    EXPECT_FALSE(fs::exists(Path("doc")));
  }
  // The cipher's output has no such blocks, whatever the plain bytes: all zeros decrypt.
  WriteFile(Path("zeros"), std::string(kMiB + 5, '\0'));
  ASSERT_EQ(EncryptFile(Path("zeros"), Path("zeros.cry"), keys_), FileStatus::kOk);
  ASSERT_EQ(DecryptFile(Path("zeros.cry"), Path("back"), keys_), FileStatus::kOk);
  EXPECT_TRUE(ReadFile(Path("back")) == std::string(kMiB + 5, '\0'));
}

TEST_F(FilesTest, ExistingOutputIsReplacedOnlyWhenAllowed) {
  WriteFile(Path("a"), "new content");
  WriteFile(Path("a.cry"), "old");
  // Options built from false refuse an existing output with kOutputExists; the default options
  // used on the next calls replace it.
  const FileOptions keep{false};
  EXPECT_EQ(EncryptFile(Path("a"), Path("a.cry"), keys_, keep), FileStatus::kOutputExists);
  EXPECT_EQ(ReadFile(Path("a.cry")), "old");
  EXPECT_EQ(EncryptFile(Path("a"), Path("a.cry"), keys_), FileStatus::kOk);
  EXPECT_EQ(ReadFile(Path("a.cry")), EncryptBytes(keys_, "new content"));

  WriteFile(Path("a"), "old plain");
  EXPECT_EQ(DecryptFile(Path("a.cry"), Path("a"), keys_, keep), FileStatus::kOutputExists);
  EXPECT_EQ(ReadFile(Path("a")), "old plain");
  EXPECT_EQ(DecryptFile(Path("a.cry"), Path("a"), keys_), FileStatus::kOk);
  EXPECT_EQ(ReadFile(Path("a")), "new content");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "a.cry"}));

  // Writing over the input itself is always refused: the caller would then delete it.
  EXPECT_EQ(EncryptFile(Path("a"), dir_ / "." / "a", keys_), FileStatus::kOutputExists);
  EXPECT_EQ(ReadFile(Path("a")), "new content");
}

TEST_F(FilesTest, UnreadableInputAndUnwritableOutput) {
  WriteFile(Path("plain"), "data");
  WriteFile(Path("good.cry"), EncryptBytes(keys_, "data"));
  fs::create_directory(Path("folder"));
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);  // must be refused, not waited on
#endif
  struct Case {
    const char* input;
    fs::path output;
    FileStatus status;
  } cases[] = {
      {"missing", Path("x.cry"), FileStatus::kInputUnreadable},
      {"folder", Path("x.cry"), FileStatus::kInputUnreadable},
#ifndef _WIN32
      {"pipe", Path("x.cry"), FileStatus::kInputUnreadable},
#endif
      {"plain", Path("no-such-folder") / "plain.cry", FileStatus::kOutputNotWritable},
      {"plain", Path("plain") / "under-a-file.cry", FileStatus::kOutputNotWritable},
      {"plain", Path("folder"), FileStatus::kOutputNotWritable},  // a folder is not replaced
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + (" -> " + c.output.string()));
    EXPECT_EQ(EncryptFile(Path(c.input), c.output, keys_), c.status);
    // For output failures, decryption reads a valid good.cry, so only the output can fail; an
    // unreadable input is passed to DecryptFile unchanged.
    const fs::path input =
        c.status == FileStatus::kInputUnreadable ? Path(c.input) : Path("good.cry");
    EXPECT_EQ(DecryptFile(input, c.output, keys_), c.status);
  }
  EXPECT_EQ(ReadFile(Path("plain")), "data");
  // Naming a folder as the output must neither replace it nor put anything inside it.
  EXPECT_TRUE(fs::is_directory(Path("folder")));
  EXPECT_TRUE(fs::is_empty(Path("folder")));
}

#ifndef _WIN32
// Writing fails part-way (as on a full disk) through a file-size limit on this process.
class WriteFaultTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    std::signal(SIGXFSZ, SIG_IGN);  // get EFBIG from write instead of the signal
    // Saves the limit so TearDown can restore it; otherwise later tests in this process would keep
    // the cap.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
  }
  void TearDown() override {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    FilesTest::TearDown();
  }
  void LimitFileSize(rlim_t bytes) {
    // Starts from the saved limit so only the soft limit changes; the hard limit stays, and
    // TearDown may raise the soft limit back up to it.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  rlimit saved_{};
};

TEST_F(WriteFaultTest, NothingIsLostWhenWritingFails) {
  const std::string plain = PatternBytes(3 * kMiB);
  WriteFile(Path("big"), plain);
  WriteFile(Path("big.cry"), "previous encrypted copy");
  WriteFile(Path("full.cry"), EncryptBytes(keys_, plain));
  WriteFile(Path("full"), "previous plain copy");
  // The first 1 MiB chunk plus 100 bytes fits under the cap, so each write fails only after output
  // has already been partly written.
  LimitFileSize(kMiB + 100);  // fails within the second chunk

  EXPECT_EQ(EncryptFile(Path("big"), Path("big.cry"), keys_), FileStatus::kOutputNotWritable);
  EXPECT_EQ(DecryptFile(Path("full.cry"), Path("full"), keys_), FileStatus::kOutputNotWritable);
  // With no earlier output to keep, the failure must still leave no partial fresh.cry, which
  // Names() below also checks.
  EXPECT_EQ(EncryptFile(Path("big"), Path("fresh.cry"), keys_), FileStatus::kOutputNotWritable);

  EXPECT_TRUE(ReadFile(Path("big")) == plain);
  EXPECT_EQ(ReadFile(Path("big.cry")), "previous encrypted copy");
  EXPECT_EQ(ReadFile(Path("full")), "previous plain copy");
  EXPECT_EQ(Names(), (std::vector<std::string>{"big", "big.cry", "full", "full.cry"}));
}
#else
TEST_F(FilesTest, NothingIsLostWhenWritingFails) {
  GTEST_SKIP() << "the failing write is played with a POSIX file-size limit";
}
#endif

TEST_F(FilesTest, SlotsAreTriedInOrder) {
  WriteFile(Path("doc.cry"), EncryptBytes(DeriveKeyAndIV("slot-four"), "content"));
  const SlotKeyring fits(PasswordSlots{"slot-one", "", "slot-three", "slot-four", "slot-five"});
  const SlotDecryption ok = DecryptFileWithSlots(Path("doc.cry"), Path("doc"), fits);
  EXPECT_EQ(ok.status, FileStatus::kOk);
  // The slot index is zero-based and counts empty slots by position: "slot-four" is the fourth
  // entry, so 3.
  EXPECT_EQ(ok.slot, 3);
  EXPECT_EQ(ReadFile(Path("doc")), "content");

  const SlotKeyring none(PasswordSlots{"slot-one", "", "", "", "slot-five"});
  // None of the filled slots fits, so the result is kWrongPassword and no "x" is written.
  EXPECT_EQ(DecryptFileWithSlots(Path("doc.cry"), Path("x"), none).status,
            FileStatus::kWrongPassword);
  EXPECT_EQ(DecryptFileWithSlots(Path("missing.cry"), Path("x"), fits).status,
            FileStatus::kInputUnreadable);
  // The right slot is present, but refusing to replace the existing "doc" comes first.
  EXPECT_EQ(DecryptFileWithSlots(Path("doc.cry"), Path("doc"), fits, FileOptions{false}).status,
            FileStatus::kOutputExists);
  EXPECT_FALSE(fs::exists(Path("x")));
}

TEST_F(FilesTest, ListFolderFiles) {
  // Mixed-case extensions, names starting with a dot, a folder named like a .cry file and a file
  // one level down together test what the listing picks up.
  for (const char* name : {"a.txt", "B.doc", "c.cry", "D.CRY", "e.cryx", ".hidden", ".x.cry"})
    WriteFile(Path(name), "x");
  fs::create_directory(Path("sub"));
  fs::create_directory(Path("sub.cry"));
  WriteFile(Path("sub") / "inner.cry", "x");
  const auto names = [](const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const fs::path& p : paths) out.push_back(p.filename().string());
    return out;
  };
  const std::vector<fs::path> all = ListFolderFiles(dir_, "*.*");
  // Only plain files at the top level are listed, with no folders, nothing from "sub" and no name
  // starting with a dot; the order is by byte value, so upper case comes before lower case.
  EXPECT_EQ(names(all), (std::vector<std::string>{"B.doc", "D.CRY", "a.txt", "c.cry", "e.cryx"}));
  EXPECT_EQ(all.front(), dir_ / "B.doc");
  // The "*.cry" pattern matches the extension in any case, but not "e.cryx".
  EXPECT_EQ(names(ListFolderFiles(dir_, "*.cry")), (std::vector<std::string>{"D.CRY", "c.cry"}));
  // A missing folder, or a path that names a file, gives an empty list rather than an error.
  EXPECT_TRUE(ListFolderFiles(Path("missing"), "*.*").empty());
  EXPECT_TRUE(ListFolderFiles(Path("a.txt"), "*.*").empty());
}

TEST(FileNames, DecryptedPathAndExtension) {
  EXPECT_EQ(DecryptedPath("/d/report.txt.cry"), fs::path("/d/report.txt"));
  EXPECT_EQ(DecryptedPath("abc.dat"), fs::path("abc"));  // last four characters, unchecked
  // A name shorter than the four characters that are stripped gives an empty path.
  EXPECT_EQ(DecryptedPath(".cr"), fs::path());
  EXPECT_TRUE(HasCryExtension("/d/x.CRY"));
  EXPECT_TRUE(HasCryExtension("x.cry"));
  // Only the file name's own extension counts, compared without regard to case; a folder called
  // ".cry" on the path does not.
  EXPECT_FALSE(HasCryExtension("/d.cry/x"));
  EXPECT_FALSE(HasCryExtension("x.cryx"));
}

// Files stay readable without this program: openssl decrypts them, and the reverse.
TEST_F(FilesTest, InteroperatesWithOpenssl) {
  if (!testutil::HaveOpenssl()) GTEST_SKIP() << "openssl not installed";
  const std::string plain = PatternBytes(kMiB + 33);
  WriteFile(Path("plain"), plain);
  ASSERT_EQ(EncryptFile(Path("plain"), Path("ours.cry"), DerivePasswordKeys("quintus4072")),
            FileStatus::kOk);
  // Each openssl run must exit with status 0 before its output is compared.
  ASSERT_EQ(
      std::system(
          testutil::OpensslEnc("-d", "quintus4072", Path("ours.cry"), Path("by-openssl")).c_str()),
      0);
  EXPECT_TRUE(ReadFile(Path("by-openssl")) == plain);

  ASSERT_EQ(
      std::system(
          testutil::OpensslEnc("-e", "quintus4072", Path("plain"), Path("theirs.cry")).c_str()),
      0);
  // The two encryptors agree byte for byte on the same input and password, so nothing in the
  // format differs between them.
  EXPECT_TRUE(ReadFile(Path("theirs.cry")) == ReadFile(Path("ours.cry")));
  ASSERT_EQ(DecryptFile(Path("theirs.cry"), Path("back"), DerivePasswordKeys("quintus4072")),
            FileStatus::kOk);
  EXPECT_TRUE(ReadFile(Path("back")) == plain);
}

}  // namespace
}  // namespace veilmark::crypto
