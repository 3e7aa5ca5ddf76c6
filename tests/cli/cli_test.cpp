// Runs veilmark-cli on scratch files: exit codes, outputs, and that no file is ever lost.
#include "core/crypto/cipher.h"
#include "core/crypto/message.h"
#include "tests/cli/cli_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veilmark::clitest {
namespace {

using testutil::PatternBytes;

// Every command must appear in the general help, answer its own --help with exit code 0 and a
// usage line naming it, and print exactly the same text for "help <command>".
TEST_F(CliTest, HelpForEveryCommand) {
  const Result all = Run("--help");
  EXPECT_EQ(all.code, 0);
  for (const char* command :
       {"encrypt", "decrypt", "msg-encrypt", "msg-decrypt", "encrypt-folder", "decrypt-folder",
        "hide", "extract", "scan", "capacity", "convert", "slots"}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(Contains(all.out, command));
    const Result one = Run(std::string(command) + " --help");
    EXPECT_EQ(one.code, 0);
    EXPECT_TRUE(Contains(one.out, std::string("Usage: veilmark-cli ") + command));
    EXPECT_EQ(Run(std::string("help ") + command).out, one.out);
  }
}

TEST_F(CliTest, UsageErrorsChangeNothing) {
  WriteFile(Path("doc.txt"), "plain");
  WriteFile(Path("six"), "pass1\npass2\npass3\npass4\npass5\npass6\n");
  WriteFile(Path("short"), "good-one\nabc\n");
  WriteFile(Path("first-empty"), "\nsecond-one\n");
  WriteFile(Path("ok"), "good-one\n");
  // Each case is refused as a usage error. The password files give six lines (more than the five
  // slots), a three-character second password, an empty first line, and no lines at all from
  // /dev/null. Other cases repeat or combine password sources, give a bad option, or leave out the
  // file.
  const char* cases[] = {
      "",
      "bogus",
      "encrypt",
      "encrypt --bogus doc.txt",
      "encrypt --force=yes --password-file ok doc.txt",
      "encrypt --password-file",
      "encrypt --password-file missing doc.txt",
      "encrypt --password-file ok --password-stdin doc.txt",
      "encrypt --password-file six doc.txt",
      "encrypt --password-file short doc.txt",
      "encrypt --password-file first-empty doc.txt",
      "decrypt --password-file /dev/null doc.txt.cry",
      "msg-encrypt --password-stdin",
      "msg-decrypt --password-stdin",
      "msg-decrypt --password-file ok extra",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    // Standard input always carries a valid password, so a refusal cannot come from a password
    // missing there.
    const Result r = Run(args, "good-one\n");
    // Code 2 means a usage error: nothing may reach standard output, and standard error must say
    // why.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_FALSE(r.err.empty());
  }
  // None of the refused commands touched the file or created its .cry.
  EXPECT_EQ(ReadFile(Path("doc.txt")), "plain");
  EXPECT_FALSE(fs::exists(Path("doc.txt.cry")));
}

// Password lengths count characters, as the desktop's slots do: a password typed there
// must be usable here, whatever bytes its characters take.
TEST_F(CliTest, PasswordLengthsCountCharacters) {
  auto repeat = [](const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
  };
  // The two UTF-8 bytes of one accented letter, so each repetition adds one character and two
  // bytes: 4 repetitions are 8 bytes yet still too short, and 64 are 128 bytes yet still allowed.
  const std::string e = "\xc3\xa9";
  const struct {
    std::string password;
    int code;
    const char* error;
  } cases[] = {
      {repeat(e, 4), 2, "at least 5 characters"},  // 8 bytes
      {repeat(e, 5), 0, ""},
      {repeat(e, 64), 0, ""},  // 128 bytes
      {repeat(e, 65), 2, "at most 64 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password.size());
    WriteFile(Path("pw"), c.password + "\n");
    const Result r = Run("msg-encrypt --password-file pw", "a message\n");
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(Contains(r.err, c.error)) << r.err;
  }
}

TEST_F(CliTest, WithoutTerminalOrPasswordOptionsItRefuses) {
  if (std::system("command -v setsid >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setsid";
  WriteFile(Path("doc.txt"), "plain");
  // setsid -w runs the command with no controlling terminal and waits for its exit code. With no
  // password option and nowhere to prompt, the command must refuse as a usage error and leave the
  // file unchanged.
  EXPECT_EQ(Run("encrypt doc.txt", "", "setsid -w %s").code, 2);
  EXPECT_EQ(ReadFile(Path("doc.txt")), "plain");
}

// The Samples' password is in every copy of the program: it still decrypts, it never
// encrypts, whether it is the stored selected slot or the first line of a password file.
TEST_F(CliTest, SamplePasswordNeverEncrypts) {
  WriteFile(Path("statement.txt"), "private");
  fs::create_directory(Path("box"));
  WriteFile(Path("box/a.txt"), "alpha");
  MakeImage("carrier.png", 120, 100);
  // The sample password is the first line, so it lands in the selected slot even though a second
  // usable password is present.
  Passwords("quintus4072\nsecond-pass\n");
  for (const std::string command :
       {"encrypt statement.txt", "encrypt-folder box --yes",
        "hide carrier.png --file statement.txt", "hide carrier.png --message hello"}) {
    // Each encrypting command fails with code 1 and the same explanation.
    const Result r = Run(command + " --password-file pw");
    EXPECT_EQ(r.code, 1) << command;
    EXPECT_TRUE(Contains(r.err,
                         "The selected password is the sample password that ships with "
                         "Veilmark. Set your own in Settings \u25B8 Passwords."))
        << command << ": " << r.err;
  }
  // Message encryption is refused too, and no block is printed.
  const Result message = Run("msg-encrypt --password-file pw", "hello");
  EXPECT_EQ(message.code, 1);
  EXPECT_EQ(message.out, "");
  // No .cry file, no image with hidden data and no encrypted folder content were created.
  EXPECT_EQ(Names(), (std::vector<std::string>{"box", "carrier.png", "pw", "statement.txt"}));
  EXPECT_EQ(ReadFile(Path("box/a.txt")), "alpha");
  // Decrypting with it goes on working: the Samples open with it.
  WriteFile(Path("old.cry"), crypto::EncryptBytes(crypto::DeriveKeyAndIV("quintus4072"), "old"));
  EXPECT_EQ(Run("decrypt old.cry --password-file pw").code, 0);
  EXPECT_EQ(ReadFile(Path("old")), "old");
}

TEST_F(CliTest, EncryptThenDecryptReplacesFiles) {
  const std::string big = PatternBytes(1500000);
  WriteFile(Path("empty"), "");
  WriteFile(Path("big.bin"), big);
  WriteFile(Path("name with space.txt"), "spaced");
  Passwords("first-pass\n");
  // The single quotes pass through a shell, so the spaced name arrives as one argument.
  Result r = Run("encrypt --password-file pw empty big.bin 'name with space.txt'");
  EXPECT_EQ(r.code, 0) << r.err;
  // An empty file still yields one 16-byte block, and the large file grows to PaddedLength of its
  // size.
  EXPECT_EQ(fs::file_size(Path("empty.cry")), 16u);
  EXPECT_EQ(fs::file_size(Path("big.bin.cry")), crypto::PaddedLength(big.size()));
  // The plain originals are gone; only their .cry files remain.
  EXPECT_EQ(Names(), (std::vector<std::string>{"big.bin.cry", "empty.cry",
                                               "name with space.txt.cry", "pw"}));

  // Decryption tries every line; the right password is the third one.
  Passwords("wrong-one\n\nfirst-pass\n");
  r = Run("decrypt --password-file pw empty.cry big.bin.cry 'name with space.txt.cry'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(Path("empty")), "");
  EXPECT_TRUE(ReadFile(Path("big.bin")) == big);
  EXPECT_EQ(ReadFile(Path("name with space.txt")), "spaced");
  // After decryption the .cry files are removed and the plain files are back, the large one byte
  // for byte.
  EXPECT_EQ(Names(), (std::vector<std::string>{"big.bin", "empty", "name with space.txt", "pw"}));
}

// The .cry files of one run go to the trash together once all are decrypted (on Windows one
// question for the run where the Recycle Bin cannot take them); each one the trash refuses
// is kept and named, and a file named twice is decrypted once.
TEST_F(CliTest, DecryptedRunTrashesItsCryFilesTogether) {
  Passwords("first-pass\n");
  for (const char* name : {"a", "b", "c"}) WriteFile(Path(name), name);
  ASSERT_EQ(Run("encrypt --password-file pw a b c").code, 0);
  // The same decryption runs twice: first with the trash made unusable, then with it working.
  for (const bool blocked : {true, false}) {
    SCOPED_TRACE(blocked ? "trash blocked" : "trash open");
    if (blocked) {
      // A plain file stands where the trash folder has to be, so moving anything into the trash
      // fails.
      fs::create_directories(home_ / "data");
      WriteFile(home_ / "data" / "Trash", "not a folder");
    }
    // a.cry is named twice, the second time as ./a.cry. It must not be decrypted again, which
    // would run into its existing output.
    const Result r = Run("decrypt --password-file pw a.cry b.cry ./a.cry c.cry");
    // A .cry file the trash refuses makes the run end with code 1, even though every file was
    // decrypted.
    EXPECT_EQ(r.code, blocked ? 1 : 0) << r.err;
    for (const char* name : {"a", "b", "c"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(ReadFile(Path(name)), name);
      const std::string cry = std::string(name) + ".cry";
      EXPECT_EQ(fs::exists(Path(cry)), blocked);
      EXPECT_EQ(fs::exists(home_ / "data" / "Trash" / "files" / cry), !blocked);
      EXPECT_EQ(Contains(r.err, "'" + cry + "': decrypted to '" + name +
                                    "', but the .cry file was kept: the trash could not take it"),
                blocked)
          << r.err;
    }
    EXPECT_FALSE(Contains(r.err, "already exists")) << r.err;
    std::error_code ec;
    // Removing the trash folder and the decrypted files lets the second pass start from the .cry
    // files alone, which the blocked pass left in place.
    fs::remove_all(home_ / "data", ec);
    for (const char* name : {"a", "b", "c"}) fs::remove(Path(name), ec);
  }
}

TEST_F(CliTest, PasswordsFromStandardInput) {
  WriteFile(Path("doc.txt"), "content");
  // A CR LF ending is stripped from the password read on standard input, so the LF-only line in
  // the decryption input matches it.
  EXPECT_EQ(Run("encrypt --password-stdin doc.txt", "stdin-pass\r\n").code, 0);
  EXPECT_EQ(Run("decrypt --password-stdin doc.txt.cry", "other-pass\nstdin-pass\n").code, 0);
  EXPECT_EQ(ReadFile(Path("doc.txt")), "content");
}

TEST_F(CliTest, FailedDecryptionKeepsEverything) {
  Passwords("right-pass\n");
  WriteFile(Path("good"), "good content");
  WriteFile(Path("bad"), "bad content");
  ASSERT_EQ(Run("encrypt --password-file pw good bad").code, 0);
  // Appending one byte damages bad.cry so that no password decrypts it.
  WriteFile(Path("bad.cry"), ReadFile(Path("bad.cry")) + "x");  // damaged
  WriteFile(Path("notes.txt"), "not encrypted");
  WriteFile(Path("bad"), "an older plain copy");

  // notes.txt is not a .cry file; the run goes on past each failure and still ends with code 1.
  Result r = Run("decrypt --password-file pw good.cry bad.cry notes.txt");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Contains(r.err, "File NOT decrypted, wrong password.")) << r.err;
  EXPECT_EQ(ReadFile(Path("good")), "good content");  // the others still went through
  // A failed decryption does not overwrite the earlier plain "bad".
  EXPECT_EQ(ReadFile(Path("bad")), "an older plain copy");
  // good.cry was decrypted and removed, while bad.cry and notes.txt are kept.
  EXPECT_EQ(Names(), (std::vector<std::string>{"bad", "bad.cry", "good", "notes.txt", "pw"}));

  Passwords("wrong-pass\n");
  // good.cry is now sealed with a password missing from the later password file, so decryption
  // fails and writes no "good".
  ASSERT_EQ(Run("encrypt --password-file pw good").code, 0);
  Passwords("right-pass\n");
  r = Run("decrypt --password-file pw good.cry");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(fs::exists(Path("good.cry")));
  EXPECT_FALSE(fs::exists(Path("good")));
}

TEST_F(CliTest, ExistingOutputNeedsForce) {
  Passwords("some-pass\n");
  WriteFile(Path("a"), "new");
  WriteFile(Path("a.cry"), "old cry");
  // An existing output stops encryption with code 1 and leaves both files as they were.
  Result r = Run("encrypt --password-file pw a");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(Contains(r.err, "already exists")) << r.err;
  EXPECT_EQ(ReadFile(Path("a")), "new");
  EXPECT_EQ(ReadFile(Path("a.cry")), "old cry");
  // With --force the old a.cry is overwritten and the plain file is removed.
  ASSERT_EQ(Run("encrypt --force --password-file pw a").code, 0);
  EXPECT_FALSE(fs::exists(Path("a")));

  WriteFile(Path("a"), "old plain");
  // Now decryption runs into the existing "a" and refuses until --force, which replaces it with
  // the decrypted "new".
  EXPECT_EQ(Run("decrypt --password-file pw a.cry").code, 1);
  EXPECT_EQ(ReadFile(Path("a")), "old plain");
  EXPECT_TRUE(fs::exists(Path("a.cry")));
  EXPECT_EQ(Run("decrypt --password-file pw --force a.cry").code, 0);
  EXPECT_EQ(ReadFile(Path("a")), "new");
  EXPECT_FALSE(fs::exists(Path("a.cry")));
}

TEST_F(CliTest, UnreadableInputIsAnOperationFailure) {
  Passwords("some-pass\n");
  fs::create_directory(Path("folder"));
  // A missing path and a folder are operation failures (code 1), not usage errors (code 2), and
  // nothing is written.
  EXPECT_EQ(Run("encrypt --password-file pw missing folder").code, 1);
  EXPECT_EQ(Run("decrypt --password-file pw missing.cry").code, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "pw"}));
}

// A file-size limit makes writing fail part-way, as a full disk would.
TEST_F(CliTest, WriteFailureLosesNothing) {
  const std::string plain = PatternBytes(3 << 20);
  WriteFile(Path("big"), plain);
  Passwords("some-pass\n");
  ASSERT_EQ(Run("encrypt --password-file pw big").code, 0);
  const std::string cry = ReadFile(Path("big.cry"));
  WriteFile(Path("big"), "older plain copy");
  WriteFile(Path("other"), plain);
  // Run puts the command in place of %s; the shell's file-size limit sits well below the 3 MiB
  // files, so each write stops part-way.
  const std::string limited = "ulimit -f 1024; %s";

  // Even with --force, the failed decryption leaves the older plain copy and the .cry file
  // untouched.
  Result r = Run("decrypt --force --password-file pw big.cry", "", limited);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(ReadFile(Path("big")), "older plain copy");
  EXPECT_TRUE(ReadFile(Path("big.cry")) == cry);

  r = Run("encrypt --password-file pw other", "", limited);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(ReadFile(Path("other")) == plain);
  // No partial output or leftover file remains beside the originals.
  EXPECT_EQ(Names(), (std::vector<std::string>{"big", "big.cry", "other", "pw"}));
}

// Failures say what happened: "wrong password" only where a password was wrong.
TEST_F(CliTest, FailuresSayWhatHappened) {
  Passwords("msg-pass\n");
  fs::create_directory(Path("plain"));
  WriteFile(Path("plain/big"), PatternBytes(2 << 20));
  fs::create_directory(Path("sealed"));
  WriteFile(Path("sealed/big.cry"),
            crypto::EncryptBytes(crypto::DeriveKeyAndIV("msg-pass"), PatternBytes(2 << 20)));
  // A valid message block for the later cases that cut it short or add one digit.
  const std::string block = crypto::EncryptMessage(crypto::MessagePlaintext("hi"), "msg-pass");
  const std::string limited = "ulimit -f 1024; %s";  // writes fail as on a full disk
  // A sparse file ending in a real .cry file's last blocks: the right password's padding
  // check passes, yet it is plainly no .cry file.
  fs::create_directory(Path("zeros"));
  WriteFile(Path("zeros/doc.cry"),
            std::string(1 << 20, '\0') + ReadFile(Path("sealed/big.cry")).substr((2 << 20) - 16));
  // A link in a folder whose name holds ".cry": the folder's files are encrypted, the link
  // and the plain text it points to are left alone.
  fs::create_directory(Path("Notes.crypto"));
  WriteFile(Path("Notes.crypto/a.txt"), "alpha");
  WriteFile(Path("outside.txt"), "plain text elsewhere");
  fs::create_symlink(Path("outside.txt"), Path("Notes.crypto/link.txt"));
  // Each case must report the failure that actually happened: a write stopped by the size limit, a
  // file that is not an encrypted file, a skipped symbolic link, a password file that is a folder
  // (a usage error, code 2), and message blocks that are not hexadecimal, are incomplete, or carry
  // one extra digit (only a warning, with success).
  const struct {
    std::string args, input, wrap;
    int code;
    std::string says;
  } cases[] = {
      {"encrypt-folder plain --yes --password-file pw", "", limited, 1,
       "'big': File encryption error. The encrypted file cannot be written: the folder is "
       "read-only or the disk is full."},
      {"decrypt-folder sealed --password-file pw", "", limited, 1,
       "'big.cry': File NOT decrypted. The decrypted file cannot be written: the folder is "
       "read-only or the disk is full.\nveilmark-cli: No files have been decrypted; 1 file not "
       "written: the folder is read-only or the disk is full\n"},
      {"decrypt zeros/doc.cry --password-file pw", "", "%s", 1,
       "'zeros/doc.cry': File NOT decrypted: it is not a Veilmark encrypted file; nothing was "
       "written"},
      {"decrypt-folder zeros --password-file pw", "", "%s", 1,
       "'doc.cry': File NOT decrypted. It is not a Veilmark encrypted file.\nveilmark-cli: No "
       "files have been decrypted; 1 file is not a Veilmark encrypted file\n"},
      {"encrypt-folder Notes.crypto --yes --password-file pw", "", "%s", 1,
       "'link.txt': Left alone: it is a symbolic link. Neither the link nor the file it points "
       "to was changed.\nveilmark-cli: 1 files successfully encrypted. Password: slot 1 (1 "
       "symbolic link skipped: a link and the file it points to are left as they are)\n"},
      {"encrypt Notes.crypto/link.txt --password-file pw", "", "%s", 1,
       "File encryption error. 'Notes.crypto/link.txt' is a symbolic link: it and the file it "
       "points to were left as they are (name the file itself)"},
      {"decrypt sealed/big.cry --password-file plain", "", "%s", 2,
       "cannot read the password file 'plain': Is a directory"},
      {"msg-decrypt --password-file pw", "please decrypt this for me", "%s", 1,
       "Message NOT decrypted: the input is not a message block (a block is made of "
       "hexadecimal digits)."},
      {"msg-decrypt --password-file pw", block.substr(0, 95), "%s", 1,
       "Message NOT decrypted: the block is incomplete or damaged (digits are missing or too "
       "many)."},
      {"msg-decrypt --password-file pw", block + "0\n", "%s", 0,
       "The block ends with one hexadecimal digit too many; it was ignored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args + " < " + c.input.substr(0, 30));
    const Result r = Run(c.args, c.input, c.wrap);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(Contains(r.err, c.says)) << r.err;
    // No case may blame a wrong password or call something empty, since none involved either.
    EXPECT_FALSE(Contains(r.err, "wrong password")) << r.err;
    EXPECT_FALSE(Contains(r.err, "empty")) << r.err;
    // On success, standard output holds the 22-character encryption time, CR LF, the message and a
    // line break; every failure prints nothing there.
    EXPECT_EQ(r.out, c.code == 0 ? r.out.substr(0, 22) + "\r\nhi\n" : "");
  }
  // Whatever failed, the sources stay. Nothing was decrypted from the zero-filled file, the link
  // and its target were left as they were, and only the real file in Notes.crypto was encrypted.
  EXPECT_TRUE(fs::exists(Path("plain/big")));
  EXPECT_TRUE(fs::exists(Path("sealed/big.cry")));
  EXPECT_TRUE(fs::exists(Path("zeros/doc.cry")));
  EXPECT_FALSE(fs::exists(Path("zeros/doc")));
  EXPECT_TRUE(fs::exists(Path("Notes.crypto/a.txt.cry")));
  EXPECT_TRUE(fs::is_symlink(Path("Notes.crypto/link.txt")));
  EXPECT_FALSE(fs::exists(Path("Notes.crypto/link.txt.cry")));
  EXPECT_EQ(ReadFile(Path("outside.txt")), "plain text elsewhere");
}

TEST_F(CliTest, MessagesRoundTrip) {
  Passwords("msg-pass\n");
  Result enc = Run("msg-encrypt --password-file pw", "x\n");
  ASSERT_EQ(enc.code, 0) << enc.err;
  ASSERT_EQ(enc.out.size(), 97u);  // 96 digits and the line break
  // Every one of the 96 characters is an upper-case hexadecimal digit.
  EXPECT_EQ(enc.out.find_first_not_of("0123456789ABCDEF"), 96u);

  enc = Run("msg-encrypt --password-file pw", "two\nlines");
  ASSERT_EQ(enc.code, 0);
  Passwords("other-pass\nmsg-pass\n");
  // Decryption tries both lines, and the second one fits.
  const Result dec = Run("msg-decrypt --password-file pw", enc.out);
  ASSERT_EQ(dec.code, 0) << dec.err;
  // The encryption time, CR LF, the message, and a final line break for the terminal.
  ASSERT_EQ(dec.out.size(), 22u + 2u + 9u + 1u);
  EXPECT_EQ(dec.out.substr(22), "\r\ntwo\nlines\n");
  // Characters 13 and 14 of the encryption time read "h:", the hours mark of its format.
  EXPECT_EQ(dec.out.substr(13, 2), "h:");

  Passwords("other-pass\n");
  const Result wrong = Run("msg-decrypt --password-file pw", enc.out);
  EXPECT_EQ(wrong.code, 1);
  EXPECT_TRUE(wrong.out.empty());
  EXPECT_TRUE(Contains(wrong.err, "Message NOT decrypted, wrong password.")) << wrong.err;
  // An empty message is refused, and so is a block holding only a space.
  EXPECT_EQ(Run("msg-encrypt --password-file pw", "\n").code, 1);
  EXPECT_EQ(Run("msg-decrypt --password-file pw", " \n").code, 1);
}

// A decrypted message goes to a terminal as extract shows a hidden one: its escape sequences
// made visible; --raw and a redirected output get the bytes.
TEST_F(CliTest, DecryptedMessageSendsNoEscapeSequencesToATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script";
  Passwords("msg-pass\n");
  // The message holds a title-setting sequence ended by BEL and a colour sequence, both of which a
  // terminal would act on.
  const std::string message = "title\x1b]0;owned\x07 \x1b[31mred";
  const Result enc = Run("msg-encrypt --password-file pw", message);
  ASSERT_EQ(enc.code, 0) << enc.err;
  WriteFile(Path("block"), enc.out);
  // script -qec runs the command under a pseudo-terminal, so its standard output counts as a
  // terminal; the input comes from the block file through a redirection inside the wrapped
  // command.
  const std::string tty = "script -qec '%s' /dev/null";
  const struct {
    std::string args, wrap;
    bool raw;
  } cases[] = {
      {"msg-decrypt --password-file pw < block", tty, false},
      {"msg-decrypt --raw --password-file pw < block", tty, true},
      {"msg-decrypt --password-file pw < block", "%s", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args + " in " + c.wrap);
    const Result r = Run(c.args, "", c.wrap);
    EXPECT_EQ(r.code, 0) << r.err;
    // Raw output carries the bytes unchanged; terminal output shows each escape byte as \x1B or
    // \x07 text instead.
    EXPECT_EQ(Contains(r.out, message), c.raw) << r.out;
    EXPECT_EQ(Contains(r.out, "title\\x1B]0;owned\\x07 \\x1B[31mred"), !c.raw) << r.out;
  }
}

// "--" ends the options; an option given twice is refused before anything happens, whichever
// value would have won.
TEST_F(CliTest, DoubleDashEndsOptionsAndRepeatsAreRefused) {
  // A file whose name starts with a dash, taken as a file only after "--".
  MakeImage("-dash.png", 4, 4);
  WriteFile(Path("doc.txt"), "plain");
  Passwords("good-one\n");
  const struct {
    const char* args;
    int code;
    const char* text;  // in the standard error, or the output when the code is 0
  } cases[] = {
      {"capacity -- -dash.png", 0, "4x4 Storage capacity"},
      {"capacity -dash.png", 2, "capacity: unknown option '-dash.png'"},
      {"encrypt --password-file pw --password-file pw doc.txt", 2,
       "encrypt: option '--password-file' is given more than once"},
      {"encrypt --force --force --password-file pw doc.txt", 2,
       "encrypt: option '--force' is given more than once"},
      {"hide --message=a --message b --password-file pw -- -dash.png", 2,
       "hide: option '--message' is given more than once"},
      {"hide --message= --password-file pw -- -dash.png", 2,
       "hide: The text message to hide is not defined."},
      {"encrypt --force=yes --password-file pw doc.txt", 2,
       "encrypt: option '--force' takes no value"},
      {"encrypt --password-file", 2, "encrypt: option '--password-file' needs a value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    // Successes are checked on standard output, refusals on standard error.
    EXPECT_TRUE(Contains(c.code == 0 ? r.out : r.err, c.text)) << r.out << r.err;
  }
  // Every refusal came before any work: no .cry file and no output image were made.
  EXPECT_EQ(ReadFile(Path("doc.txt")), "plain");
  EXPECT_FALSE(fs::exists(Path("doc.txt.cry")));
  EXPECT_FALSE(fs::exists(Path("-dash_steg.png")));
}

// Passwords typed on a terminal (a pseudo-terminal here); encryption asks twice.
TEST_F(CliTest, PasswordsFromTerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script";
  const std::string tty = "script -qec '%s' /dev/null";
  WriteFile(Path("doc"), "typed");
  // The two typed answers differ, so encryption stops with code 1 and writes nothing.
  EXPECT_EQ(Run("encrypt doc", "typed-pass\nother-pass\n", tty).code, 1);
  EXPECT_EQ(ReadFile(Path("doc")), "typed");
  EXPECT_FALSE(fs::exists(Path("doc.cry")));
  EXPECT_EQ(Run("encrypt doc", "typed-pass\ntyped-pass\n", tty).code, 0);
  // Decryption asks for the password only once.
  EXPECT_EQ(Run("decrypt doc.cry", "typed-pass\n", tty).code, 0);
  EXPECT_EQ(ReadFile(Path("doc")), "typed");
}

}  // namespace
}  // namespace veilmark::clitest
