/*
 * Drives the document through its command ids with the fixture's scripted UI, which hands out
 * queued picked files, yes/no answers, dialog callbacks and clipboard text, and records status
 * lines, messages, questions, menu items, opened paths, window visibility and folder re-listings.
 * Each test builds files in a temporary folder, sets the password slots, issues a command and then
 * checks the file system together with what the UI recorded. Picked files and answers must be
 * queued before the command that consumes them. The document starts with "linden-harbour-2291" in
 * slot 1, selected for encryption, so tests that never call SetPasswords encrypt with it.
 */
#include "core/crypto/files.h"
#include "core/crypto/message.h"
#include "core/document/command_ids.h"
#include "core/document/dialog_logic.h"
#include "tests/core/document/fixture.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace veilmark::test {
namespace {

using namespace image;  // command ids

class CommandsTest : public DocumentTest {};

// The whole path of a single file: encrypt with the selected slot, then decrypt with the slots
// tried in order until one fits.
TEST_F(CommandsTest, EncryptAndDecryptOneFile) {
  WriteFile(folder / "report.txt", "quarterly");
  ui.pickedFiles = {(folder / "report.txt").u8string()};
  doc->OnCommand(ID_ENCRYPT_FILE);
  EXPECT_EQ(ui.LastStatus(), "File encrypted successfully. Password: slot 1");
  EXPECT_FALSE(fs::exists(folder / "report.txt"));
  // Nine bytes of text pad to one 16-byte cipher block, so the .cry holds nothing but cipher text.
  EXPECT_EQ(fs::file_size(folder / "report.txt.cry"), 16u);
  EXPECT_EQ(ui.fileDialogs.back(), FileDialogMode::kEncrypt);
  EXPECT_EQ(ui.fileDialogFilters.back(), "All Files (*.*)|*.*|");
  EXPECT_FALSE(ui.windowsDuringDialogs.back().folders);  // hidden while the dialog is open
  EXPECT_TRUE(ui.windows.folders && ui.windows.preview);

  // Slot 1 no longer fits; slot 4 does.
  doc->SetPasswords({"other-pass", "", "", "linden-harbour-2291", ""});
  // Slot 1 now holds another password, so success here shows that the later slot 4 was tried after
  // slot 1 failed.
  ui.pickedFiles = {(folder / "report.txt.cry").u8string()};
  doc->OnCommand(ID_DECRYPT_FILE);
  EXPECT_EQ(ui.LastStatus(), "File decrypted successfully.");
  EXPECT_EQ(ReadFile(folder / "report.txt"), "quarterly");
  EXPECT_FALSE(fs::exists(folder / "report.txt.cry"));
  // The decrypt dialog offers only .cry files, unlike the encrypt dialog's filter checked above.
  EXPECT_EQ(ui.fileDialogFilters.back(), "Encrypted Files (*.cry)|*.cry|");
}

// Our own file operations in the current folder re-list it, and the status line keeps the
// operation's result rather than the folder statistics.
TEST_F(CommandsTest, CommandsThatChangeTheCurrentFolderListItAgain) {
  // One image and one other file: the image list holds only a.png, while the file count includes
  // both.
  WritePng(folder / "a.png", 40, 30);
  WriteFile(folder / "notes.txt", "plain");
  doc->OpenFolder(folder.str());
  TempFolder elsewhere;
  WriteFile(elsewhere / "far.txt", "far");

  // Expected state after each step; selected is the thumbnail index, and -1 means no working
  // image.
  struct Step {
    const char* what;
    std::function<void()> run;
    std::string status;
    std::vector<std::string> images;
    int files, encrypted;
    int selected;  // the working image stays while its file is listed
  };
  // The steps share state and must run in this order: the second decrypts the .cry the first made,
  // and the third's a_conv.bmp is one of the three files the folder steps encrypt and decrypt.
  const Step steps[] = {
      {"encrypt a file beside the selected image",
       [&] {
         doc->OnThumbnailSelected(0);
         ui.pickedFiles = {(folder / "notes.txt").u8string()};
         doc->OnCommand(ID_ENCRYPT_FILE);
       },
       "File encrypted successfully. Password: slot 1",
       {"a.png"},
       2,
       1,
       0},
      {"decrypt it",
       [&] {
         ui.pickedFiles = {(folder / "notes.txt.cry").u8string()};
         doc->OnCommand(ID_DECRYPT_FILE);
       },
       "File decrypted successfully.",
       {"a.png"},
       2,
       0,
       0},
      {"save a copy",
       [&] { doc->OnCommand(ID_FILE_SAVE_BMP); },
       "Image file saved: a_conv.bmp",
       {"a.png", "a_conv.bmp"},
       3,
       0,
       0},
      {"encrypt the folder",
       [&] {
         ui.yesNoAnswers = {true};
         doc->OnCommand(ID_ENCRYPT_FOLDER);
       },
       "3 files successfully encrypted. Password: slot 1",
       {},
       3,
       3,
       -1},
      {"decrypt the folder",
       [&] { doc->OnCommand(ID_DECRYPT_FOLDER); },
       "3 files successfully decrypted",
       {"a.png", "a_conv.bmp"},
       3,
       0,
       -1},
  };
  // Each step must re-list the folder exactly once, counted by builderStarts.
  for (const Step& step : steps) {
    const int starts = ui.builderStarts;
    step.run();
    EXPECT_EQ(ui.builderStarts, starts + 1) << step.what;
    EXPECT_EQ(doc->ImageNames(), step.images) << step.what;
    EXPECT_EQ(doc->FileCount(), step.files) << step.what;
    EXPECT_EQ(doc->CryCount(), step.encrypted) << step.what;
    EXPECT_EQ(ui.LastStatus(), step.status) << step.what;
    EXPECT_EQ(doc->SelectedIndex(), step.selected) << step.what;
    // A working image exists exactly when a thumbnail is selected; after the folder is encrypted
    // a.png is no longer listed, so both go.
    EXPECT_EQ(doc->WorkingImage() != nullptr, step.selected >= 0) << step.what;
  }

  // A file elsewhere leaves the list alone.
  const int starts = ui.builderStarts;
  // A file outside the open folder changes nothing listed, so the folder must not be re-listed.
  ui.pickedFiles = {(elsewhere / "far.txt").u8string()};
  doc->OnCommand(ID_ENCRYPT_FILE);
  EXPECT_TRUE(fs::exists(elsewhere / "far.txt.cry"));
  EXPECT_EQ(ui.builderStarts, starts);
}

TEST_F(CommandsTest, FailedDecryptionKeepsEverythingAndExistingOutputIsAskedFor) {
  // Thirty-two bytes that were never encrypted: decrypting them can only fail, and the output name
  // drops the last extension, giving "abc".
  WriteFile(folder / "abc.dat", "0123456789abcdefghijklmnopqrstuv");
  WriteFile(folder / "abc", "precious");
  ui.pickedFiles = {(folder / "abc.dat").u8string()};
  // Yes is queued for any question about replacing "abc"; it survives only because the failed
  // decryption writes nothing.
  ui.yesNoAnswers = {true};
  doc->OnCommand(ID_DECRYPT_FILE);
  EXPECT_EQ(ui.LastStatus(), "File NOT decrypted, wrong password.");
  EXPECT_EQ(ReadFile(folder / "abc"), "precious");
  EXPECT_TRUE(fs::exists(folder / "abc.dat"));
  // Blocks of one repeated byte are no cipher's output: no password is even tried.
  WriteFile(folder / "abc.dat", std::string(32, 'q'));
  ui.pickedFiles = {(folder / "abc.dat").u8string()};
  ui.yesNoAnswers = {true};
  doc->OnCommand(ID_DECRYPT_FILE);
  EXPECT_EQ(ui.LastStatus(), "File NOT decrypted: abc.dat is not a Veilmark encrypted file.");
  EXPECT_EQ(ReadFile(folder / "abc"), "precious");

  WriteFile(folder / "x", "plain");
  WriteFile(folder / "x.cry", "existing");
  ui.pickedFiles = {(folder / "x").u8string()};
  // Declining to replace the existing x.cry leaves both files alone and adds no status line.
  ui.yesNoAnswers = {false};
  const auto statuses = ui.statusTexts.size();
  doc->OnCommand(ID_ENCRYPT_FILE);
  EXPECT_EQ(ReadFile(folder / "x.cry"), "existing");
  EXPECT_TRUE(fs::exists(folder / "x"));
  EXPECT_EQ(ui.statusTexts.size(), statuses);

  // With every slot empty, decryption stops at once with a request to define passwords.
  doc->SetPasswords({});
  doc->OnCommand(ID_DECRYPT_FILE);
  EXPECT_EQ(ui.LastMessage(),
            "There are no defined passwords to decrypt.\nPlease define the passwords in "
            "'Settings/Passwords'.");
}

// The Samples' password is in every copy of the program: it opens what it hid, but nothing
// is encrypted or hidden with it, whichever command asks.
TEST_F(CommandsTest, SamplePasswordNeverEncrypts) {
  WriteFile(folder / "statement.txt", "private");
  WritePng(folder / "carrier.png", 120, 100);
  TempFolder elsewhere;
  WriteFile(elsewhere / "plan.txt", "plan");
  // Only the sample password is set, so every encrypting command below must refuse with the same
  // message.
  doc->SetPasswords({std::string(crypto::kSamplePassword), "", "", "", ""});
  OpenAndSelect("carrier.png");
  const image::ArgbImage original = doc->WorkingImage()->Clone();
  ui.yesNoAnswers = {true, true, true};
  // Clearing the messages after each check keeps one command's refusal from passing for the next
  // one's.
  const auto refused = [&](const std::string& what) {
    EXPECT_EQ(ui.LastMessage(), crypto::kSamplePasswordRefusal) << what;
    ui.messages.clear();
  };

  ui.pickedFiles = {(folder / "statement.txt").u8string()};
  doc->OnCommand(ID_ENCRYPT_FILE);
  refused("file");
  doc->OnCommand(ID_ENCRYPT_FOLDER);
  refused("folder");
  EXPECT_EQ(ReadFile(folder / "statement.txt"), "private");
  EXPECT_FALSE(fs::exists(folder / "statement.txt.cry"));

  doc->SetFileToHide((elsewhere / "plan.txt").u8string());
  doc->OnCommand(ID_HIDE_FILE);
  refused("hidden file");
  doc->SetMessageToHide("meet at noon");
  doc->OnCommand(ID_HIDE_MESSAGE);
  refused("hidden message");
  // Neither hide command may embed anything, and the working image must stay pixel-for-pixel equal
  // to its earlier clone.
  EXPECT_FALSE(doc->PayloadJustEmbedded());
  EXPECT_EQ(*doc->WorkingImage(), original);

  // The message dialog's model is driven directly, outside OnCommand, and must refuse as well and
  // leave its output empty.
  MessageDialogModel model(*doc, ui, ui);
  model.input = "meet at noon";
  model.Encrypt();
  refused("message");
  EXPECT_EQ(model.output, "");
}

TEST_F(CommandsTest, FolderEncryptionAndDecryption) {
  TempFolder work;
  WriteFile(work / "a.txt", "alpha");
  WriteFile(work / "B.doc", "bravo");
  WriteFile(work / "c.cry", "charlie-cipher");
  WriteFile(work / ".hidden", "dot");
  fs::create_directory(work / "sub");
  doc->OpenFolder(work.str());

  // No answer is queued, so the confirmation is answered No and the folder is left untouched.
  doc->OnCommand(ID_ENCRYPT_FOLDER);  // answered No: nothing happens
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0],
            "All files in the folder will be encrypted and the original files "
            "will be removed after encryption.\n\nFolder: " +
                work.str() +
                "\nPassword: slot 1\n\nDo you want to continue with the "
                "encryption process ?");
  EXPECT_TRUE(fs::exists(work / "a.txt"));

  ui.yesNoAnswers = {true};
  doc->OnCommand(ID_ENCRYPT_FOLDER);
  // Only two files count: c.cry is taken as already encrypted, .hidden and the subfolder are
  // skipped.
  EXPECT_EQ(ui.LastStatus(), "2 files successfully encrypted. Password: slot 1");
  EXPECT_TRUE(fs::exists(work / "a.txt.cry"));
  // The output name is lower-cased: B.doc becomes b.doc.cry, and decrypting it gives b.doc.
  EXPECT_TRUE(fs::exists(work / "b.doc.cry"));
  EXPECT_FALSE(fs::exists(work / "B.doc"));
  EXPECT_EQ(ReadFile(work / "c.cry"), "charlie-cipher");
  EXPECT_EQ(ReadFile(work / ".hidden"), "dot");

  // Slot 2 is wrong and slot 4 right; each file still opens through the later slot.
  doc->SetPasswords({"", "wrong-one", "", "linden-harbour-2291", ""});
  doc->OnCommand(ID_DECRYPT_FOLDER);
  EXPECT_EQ(ui.LastStatus(), "2 files successfully decrypted");
  EXPECT_EQ(ReadFile(work / "a.txt"), "alpha");
  EXPECT_EQ(ReadFile(work / "b.doc"), "bravo");
  EXPECT_TRUE(fs::exists(work / "c.cry"));

  // The only .cry left is c.cry, whose fourteen bytes no slot decrypts, so the whole run reports a
  // wrong password.
  doc->OnCommand(ID_DECRYPT_FOLDER);
  EXPECT_EQ(ui.LastStatus(), "No files have been decrypted, wrong password");
}

// The last block of this .cry decrypts to a one-byte padding under both wrong passwords.
TEST_F(CommandsTest, ChanceFitsAreReportedAndNeverCostTheFile) {
  // The same bytes as in the wrong-password tests, where both wrong passwords happen to find a
  // valid one-byte padding in the last block.
  const std::string cry = crypto::EncryptBytes(crypto::DeriveKeyAndIV("right-password"),
                                               "Quarterly figures, draft 3\n");
  struct Case {
    crypto::PasswordSlots slots;
    const char* status;
    bool cryStays;
    bool decrypted;
  } cases[] = {
      {{"wrong-607", "", "", "", ""},
       "File possibly decrypted: a wrong password passes its check 1 time in 256, so check "
       "doc. The .cry file is in the trash.",
       false,
       true},
      {{"wrong-607", "", "", "", "wrong-665"},
       "File NOT decrypted: more than one password fits doc.cry, so the right one cannot be "
       "told. The file was left as it is: decrypt it with only its own password defined.",
       true,
       false},
      // The right key's longer padding is the likelier fit, yet only a choice.
      {{"right-password", "", "", "", "wrong-665"},
       "File possibly decrypted: more than one password fits doc.cry, so check doc. The .cry "
       "file was kept.",
       true,
       true},
      {{"", "right-password", "", "", ""}, "File decrypted successfully.", false, true},
  };
  // Each case starts from the same .cry and a removed output, so the trash-or-keep outcome of one
  // case never affects the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    WriteFile(folder / "doc.cry", cry);
    doc->SetPasswords(c.slots);
    ui.pickedFiles = {(folder / "doc.cry").u8string()};
    doc->OnCommand(ID_DECRYPT_FILE);
    EXPECT_EQ(ui.LastStatus(), c.status);
    EXPECT_EQ(fs::exists(folder / "doc.cry"), c.cryStays);
    EXPECT_EQ(fs::exists(folder / "doc"), c.decrypted);
    fs::remove(folder / "doc");
  }

  // The folder command reports the same single chance fit in its own summary wording.
  TempFolder work;
  WriteFile(work / "doc.cry", cry);
  doc->OpenFolder(work.str());
  doc->SetPasswords({"wrong-607", "", "", "", ""});
  doc->OnCommand(ID_DECRYPT_FOLDER);
  EXPECT_EQ(ui.LastStatus(),
            "1 files successfully decrypted (1 of them only possibly: a wrong password passes "
            "that check 1 time in 256; the .cry files are in the trash)");
}

TEST_F(CommandsTest, FolderEncryptionNeverOverwritesAndCanBeCancelled) {
  TempFolder work;
  WriteFile(work / "A.txt", "upper");
  WriteFile(work / "a.txt", "lower");
  WriteFile(work / "z.txt", "last");
  // With case-insensitive names the second write replaces the first, and the collision cannot be
  // set up.
  if (ReadFile(work / "A.txt") != "upper")
    GTEST_SKIP() << "the file system does not tell names apart by case (as on Windows)";
  doc->OpenFolder(work.str());
  ui.yesNoAnswers = {true};
  ui.cancelProgressAt = 2;  // the third file is never started
  doc->OnCommand(ID_ENCRYPT_FOLDER);
  // "A.txt" and "a.txt" both map to "a.txt.cry": the second is skipped, not destroyed.
  EXPECT_EQ(ui.LastStatus(),
            "1 files successfully encrypted. Password: slot 1 (1 file "
            "skipped: its output already exists)");
  EXPECT_EQ(ui.LastMessage(),
            "Not encrypted: a.txt.cry already exists and is not this file encrypted with this "
            "password; both files are kept.\n\nFile: " +
                (work / "a.txt").u8string());
  // Exactly one of the two colliding files was encrypted and removed; the other is kept.
  EXPECT_EQ(fs::exists(work / "A.txt") + fs::exists(work / "a.txt"), 1);
  // z.txt comes third, after the cancel, so it stays plain.
  EXPECT_EQ(ReadFile(work / "z.txt"), "last");
}

#ifndef _WIN32
// Writes fail part-way, as on a full disk, through a file-size limit on this process.
class FileSizeLimit {
 public:
  // Lowers only the soft file-size limit and keeps the hard one, so the destructor can restore the
  // saved pair.
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // EFBIG from write instead of the signal
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Each use sits in its own block, so the limit is lifted before the checks and later commands.
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  // Not copyable, so the saved limit is restored exactly once.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  // The process limit in force before construction.
  rlimit saved_{};
};

TEST_F(CommandsTest, FolderCommandsSayWhyAFileWasNotDone) {
  TempFolder work;
  // Three hundred thousand bytes, well over the hundred-thousand-byte limit below, so every write
  // of this file fails part-way.
  const std::string content(300000, 'b');
  WriteFile(work / "big.bin", content);
  doc->OpenFolder(work.str());
  ui.yesNoAnswers = {true};
  {
    FileSizeLimit limit(100000);
    doc->OnCommand(ID_ENCRYPT_FOLDER);
  }
  EXPECT_EQ(ui.LastMessage(),
            "File encryption error. The encrypted file cannot be written: "
            "the folder is read-only or the disk is full.\n\nFile: " +
                (work / "big.bin").u8string());
  // The plain file was never removed, and the count shows nothing encrypted.
  EXPECT_EQ(ui.LastStatus(), "Encrypted files: 0");

  ui.yesNoAnswers = {true};
  // Without the limit the same folder encrypts, giving the .cry the decryptions below need.
  doc->OnCommand(ID_ENCRYPT_FOLDER);
  ASSERT_TRUE(fs::exists(work / "big.bin.cry"));
  {
    FileSizeLimit limit(100000);
    doc->OnCommand(ID_DECRYPT_FOLDER);
  }
  EXPECT_EQ(ui.LastStatus(),
            "No files have been decrypted; 1 file not written: the folder is "
            "read-only or the disk is full");
  // A failed decryption keeps the .cry and leaves no partial plain file behind.
  EXPECT_TRUE(fs::exists(work / "big.bin.cry"));
  EXPECT_FALSE(fs::exists(work / "big.bin"));
  ui.pickedFiles = {(work / "big.bin.cry").u8string()};
  {
    FileSizeLimit limit(100000);
    // The single-file command fails the same way and names the path it could not write.
    doc->OnCommand(ID_DECRYPT_FILE);
  }
  EXPECT_EQ(ui.LastStatus(),
            "File NOT decrypted: cannot write " + (work / "big.bin").u8string() + ".");
  EXPECT_TRUE(fs::exists(work / "big.bin.cry"));

  // Links are refused: encrypting one would delete the link and leave the plain text it
  // points to, decrypting one would trash only the link.
  WriteFile(work / "target.txt", "plain");
  // One link to a plain file and one to a .cry, so that each command meets a link.
  fs::create_symlink(work / "target.txt", work / "link.txt");
  fs::create_symlink(work / "big.bin.cry", work / "alias.cry");
  ui.pickedFiles = {(work / "link.txt").u8string()};
  doc->OnCommand(ID_ENCRYPT_FILE);
  EXPECT_EQ(ui.LastMessage(),
            "File encryption error.\n\nlink.txt is a symbolic link: it and the file it points to "
            "were left as they are. Select the file itself.");
  ui.pickedFiles = {(work / "alias.cry").u8string()};
  doc->OnCommand(ID_DECRYPT_FILE);
  EXPECT_EQ(ui.LastStatus(),
            "File NOT decrypted: alias.cry is a symbolic link. Select the file it points to.");
  // Both links, their targets and the names their outputs would have had are checked unchanged or
  // absent.
  EXPECT_TRUE(fs::is_symlink(work / "link.txt") && fs::is_symlink(work / "alias.cry"));
  EXPECT_FALSE(fs::exists(work / "link.txt.cry") || fs::exists(work / "alias"));
  EXPECT_EQ(ReadFile(work / "target.txt"), "plain");
  EXPECT_TRUE(fs::exists(work / "big.bin.cry"));
}
#else
// Keeps the test listed on Windows, where it is reported as skipped.
TEST_F(CommandsTest, FolderCommandsSayWhyAFileWasNotDone) {
  GTEST_SKIP() << "the failing write is played with a POSIX file-size limit";
}
#endif

TEST_F(CommandsTest, FolderCommandsRefuseMissingOrEmptyFolders) {
  TempFolder gone;
  // A path inside an existing folder whose last part does not exist.
  doc->OpenFolder(gone.str() + "/missing");
  doc->OnEncryptFolder();
  EXPECT_EQ(ui.messages.back().caption, "Folder not found");
  EXPECT_EQ(ui.LastMessage(), "Folder to encrypt not found.\r\nPlease select a valid folder.");
  doc->OnDecryptFolder();
  EXPECT_EQ(ui.LastMessage(), "Folder to decrypt not found.\r\nPlease select a valid folder.");
  // An existing folder with no files gets different wording for each direction.
  TempFolder empty;
  doc->OpenFolder(empty.str());
  doc->OnEncryptFolder();
  EXPECT_EQ(ui.LastMessage(), "The selected folder to encrypt is empty.\n\nFolder: " + empty.str());
  doc->OnDecryptFolder();
  EXPECT_EQ(ui.LastMessage(),
            "The selected folder doesn't contain encrypted files.\n\nFolder: " + empty.str());
}

TEST_F(CommandsTest, PasswordsDialog) {
  PasswordsDialogData data;
  data.passwords[2] = "abcd";
  // Length is counted in characters, and the minimum is five.
  EXPECT_EQ(PasswordsValidationMessage(data), "Passwords length should be at least 5 characters.");
  // Five bytes but three characters: still refused, so the count is not in bytes.
  data.passwords[2] = "\xc3\xa9t\xc3\xa9";  // three characters, five bytes
  EXPECT_NE(PasswordsValidationMessage(data), "");
  data.passwords[2] = "abcde";
  EXPECT_EQ(PasswordsValidationMessage(data), "");

  // The callback sees the stored passwords and selection, then selects slot 3 and asks not to
  // save.
  ui.passwordsDialog = [](PasswordsDialogData& d) {
    EXPECT_EQ(d.passwords[0], "linden-harbour-2291");
    EXPECT_EQ(d.selected, 0);
    d.passwords[2] = "third-pass";
    d.selected = 2;
    d.save = false;
    return true;
  };
  doc->OnCommand(ID_SETTINGS_PASSWORDS);
  EXPECT_EQ(doc->PasswordIndex(), 2);
  EXPECT_EQ(doc->PasswordForEncryption(), "third-pass");
  // The selected slot is written to settings even without saving, while the password text is not.
  EXPECT_EQ(settings.GetInt("PasswordRadioCry", -1), 2);
  EXPECT_EQ(settings.GetString("PasswordCry03"), "");  // not saved
  EXPECT_FALSE(ui.windowsDuringDialogs.back().preview);
}

// The dialogs limit passwords and messages in characters: what reaches the document is kept
// to as many characters, whole, however many bytes each takes.
TEST_F(CommandsTest, StoredPasswordsAndMessagesAreCutToWholeCharacters) {
  // Builds a string of count copies of piece.
  auto repeat = [](const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
  };
  // Two bytes and three bytes per character, so a byte cut would split a character.
  const std::string e = "\xc3\xa9", euro = "\xe2\x82\xac";
  ui.passwordsDialog = [&](PasswordsDialogData& d) {
    // Sixty-four two-byte characters are kept whole; sixty-five three-byte ones are cut to
    // sixty-four, so the limit is sixty-four characters.
    d.passwords[1] = repeat(e, 64);
    d.passwords[2] = repeat(euro, 65);
    return true;
  };
  doc->OnCommand(ID_SETTINGS_PASSWORDS);
  EXPECT_EQ(settings.GetString("PasswordCry02"), repeat(e, 64));
  EXPECT_EQ(settings.GetString("PasswordCry03"), repeat(euro, 64));

  ui.secretMessageDialog = [&](std::string& m, bool&) {
    // One character over the message limit; the stored message keeps kMaxMessageLength whole
    // characters.
    m = repeat(euro, kMaxMessageLength + 1);
    return true;
  };
  doc->OnCommand(ID_HIDE_ENTER_MESSAGE);
  EXPECT_EQ(settings.GetString("SecretMessage"), repeat(euro, kMaxMessageLength));
}

TEST_F(CommandsTest, HideTargetsAndTheirMenuItems) {
  WriteFile(folder / "report.pdf", std::string(5000, 'p'));
  ui.pickedFiles = {(folder / "report.pdf").u8string()};
  doc->OnCommand(ID_HIDE_SELECT_FILE);
  // 5000 bytes show as 4 Ks: 5000 / 1024 is 4 in whole units.
  EXPECT_EQ(ui.menuItems[ID_HIDE_FILE_DISPLAY],
            std::make_pair(std::string("(4 Ks) report.pdf"), true));
  EXPECT_EQ(ui.LastStatus(), "File to hide selected successfully");
  // Any type of file can be hidden: the dialog offers all files first.
  EXPECT_EQ(ui.fileDialogFilters.back().rfind("All Files (*.*)|*.*|All Image Files|", 0), 0u);

  // An eighty-character file name is refused as too long, and the earlier file stays selected.
  const std::string longPath = folder.str() + "/" + std::string(80, 'l');
  WriteFile(fs::u8path(longPath), "x");
  ui.pickedFiles = {longPath};
  doc->OnCommand(ID_HIDE_SELECT_FILE);
  EXPECT_EQ(ui.messages.back().caption, "File too long");
  EXPECT_EQ(doc->FileToHide(), (folder / "report.pdf").u8string());

  doc->OnCommand(ID_HIDE_UNSELECT_FILE);
  EXPECT_EQ(ui.menuItems[ID_HIDE_FILE_DISPLAY],
            std::make_pair(std::string("<No file to hide selected>"), false));
  // With no file selected, the unselect command is disabled.
  EXPECT_FALSE(doc->IsCommandEnabled(ID_HIDE_UNSELECT_FILE));

  ui.secretMessageDialog = [](std::string& m, bool&) {
    m = std::string(21, 'm');
    return true;
  };
  doc->OnCommand(ID_HIDE_ENTER_MESSAGE);
  // Twenty-one bytes are shown as the first twenty followed by "...".
  EXPECT_EQ(ui.menuItems[ID_HIDE_MESSAGE_DISPLAY].first,
            "(21 bytes) " + std::string(20, 'm') + "...");
  EXPECT_EQ(settings.GetString("SecretMessage"), std::string(21, 'm'));
}

TEST_F(CommandsTest, MessageDialog) {
  ui.messageDialog = [this](MessageDialogModel& m) {
    // Encrypting with empty input only asks for a message.
    m.Encrypt();
    EXPECT_EQ(ui.LastMessage(), "Please enter in 'Message input' box the message to encrypt.");
    m.input = "Hello";
    m.Encrypt();
    EXPECT_EQ(m.output.size(), 96u);  // 16 + 22 + 2 + 5 bytes pad to 48
    const std::string block = m.output;
    m.Clear();
    EXPECT_TRUE(m.input.empty() && m.output.empty());
    ui.clipboard = block;
    ui.clipboardHasText = true;
    // The block returns through the clipboard paste, as a user would copy it back.
    m.Paste();
    m.Decrypt();
    // The output begins with the 22-character time line, then CR LF and the text.
    EXPECT_EQ(m.output.substr(22), "\r\nHello");
    // Passwords changed while the dialog is open apply to its next decryption.
    doc->SetPasswords({"nothing-fits", "", "", "", ""});
    m.Decrypt();
    EXPECT_EQ(m.output, "Message NOT decrypted, wrong password.");
    return true;
  };
  doc->OnCommand(ID_ENCRYPT_MESSAGE);
  // The dialog's last output is stored in settings when it closes.
  EXPECT_EQ(settings.GetString("CryMessageOut"), "Message NOT decrypted, wrong password.");
}

// Only a block of whole cipher blocks can have a wrong password; other input is named.
TEST_F(CommandsTest, MessageDialogSaysWhatIsWrongWithTheInput) {
  // A "Hi" block under slot 1's password, so each valid case decrypts to a known message.
  const std::string block =
      crypto::EncryptMessage(crypto::MessagePlaintext("Hi"), "linden-harbour-2291");
  const struct {
    std::string input;
    std::string output;  // empty: the decrypted message
    std::string notice;
  } cases[] = {
      {"Hi, this is my message",
       "Message NOT decrypted: the input is not a message block (a "
       "block is made of hexadecimal digits).",
       ""},
      {block.substr(0, 90),
       "Message NOT decrypted: the block is incomplete or damaged (digits "
       "are missing or too many).",
       ""},
      {block + "A", "", "The block ends with one hexadecimal digit too many; it was ignored."},
      {block.substr(0, 48) + "\r\n" + block.substr(48), "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::size_t messages = ui.messages.size();
    // The callback returns false; the decrypted case builds its expected text from the output's
    // own time line, since the encryption time is not known here.
    ui.messageDialog = [&](MessageDialogModel& m) {
      m.input = c.input;
      m.Decrypt();
      EXPECT_EQ(m.output, c.output.empty() ? m.output.substr(0, 22) + "\r\nHi" : c.output);
      return false;
    };
    doc->OnCommand(ID_ENCRYPT_MESSAGE);
    // Only the trailing-digit case adds a message box; a block split by a line break decrypts
    // silently.
    EXPECT_EQ(ui.messages.size(), messages + (c.notice.empty() ? 0 : 1));
    if (!c.notice.empty()) {
      EXPECT_EQ(ui.LastMessage(), c.notice);
    }
  }
}

TEST_F(CommandsTest, HelpAndFolderCommands) {
  doc->OnCommand(ID_HELP_DISCLAIMER);
  const std::string& text = ui.LastMessage();
  EXPECT_EQ(text.rfind("DISCLAIMER\n--------------\n\n", 0), 0u);
  EXPECT_NE(text.find("It is illegal to use cryptography and/or steganography for criminal or "
                      "terrorist purposes.\n"),
            std::string::npos);

  // The user has hidden the folders window: a dialog hides the preview while it is open, restores
  // it afterwards and leaves the folders window hidden.
  ui.windows = {false, true};  // folders window hidden by the user
  doc->OnCommand(ID_HELP_FRAME_COLORS);
  EXPECT_FALSE(ui.windowsDuringDialogs.back().preview);
  EXPECT_FALSE(ui.windows.folders);
  EXPECT_TRUE(ui.windows.preview);

  // A folder that does not exist cannot be opened in the browser.
  doc->OpenFolder((folder / "vanished").u8string());
  doc->OnCommand(ID_FOLDER_OPEN_IN_BROWSER);
  EXPECT_EQ(ui.LastMessage(), "Selected folder not found.");
  doc->OpenFolder(folder.str());
  doc->OnCommand(ID_FOLDER_OPEN_IN_BROWSER);
  EXPECT_EQ(ui.opened.back(), folder.str());

  const int starts = ui.builderStarts;
  // Without a Samples subfolder the command does nothing; once it exists, the document moves into
  // it.
  doc->OnCommand(ID_FOLDER_SAMPLES);  // no Samples folder: nothing happens
  EXPECT_EQ(ui.builderStarts, starts);
  fs::create_directory(folder / "Samples");
  doc->OnCommand(ID_FOLDER_SAMPLES);
  EXPECT_EQ(doc->Folder(), (folder / "Samples").u8string());
}

}  // namespace
}  // namespace veilmark::test
