// encrypt-folder and decrypt-folder: the desktop's folder commands, with a question on the
// terminal (or --yes), progress on standard error, and Ctrl+C stopping between files.
#include "cli/cli.h"
#include "cli/password_input.h"
#include "cli/progress.h"
#include "core/base/atomic_file.h"
#include "core/base/text_util.h"
#include "core/crypto/files.h"
#include "core/crypto/folder_crypt.h"
#include "core/document/flows.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace veilmark::cli {

namespace {

namespace fs = std::filesystem;

// Registers two commands: one turns every file directly in a folder into a .cry file with one
// password, and the other turns .cry files back with every known password. Each run checks that
// the folder exists, lists its files through FolderCryptFiles and obtains the password or keyring.
// It then hands the list to the crypto folder loop, together with a progress callback and a
// per-file reporter that share one ProgressLine on standard error. A StopBetweenFiles object,
// alive only around the loop, sends SIGINT and SIGTERM to a static flag that the progress callback
// reads before each file. Finish turns the loop's counts into the exit status.
const Option kYesOption{"--yes", "", "encrypt without asking for confirmation"};
const Option kKeepOption{"--keep", "", "leave each .cry file where it is after decrypting it"};

// A signal handler can reach nothing but a flag of static storage.
volatile std::sig_atomic_t g_stopRequested = 0;
// Only sets the flag. The loop learns of it at its next progress call, so the file being processed
// when Ctrl+C arrives is finished.
extern "C" void RequestStop(int) { g_stopRequested = 1; }

// While it lives, SIGINT and SIGTERM ask the folder loop to stop after the current file.
class StopBetweenFiles {
 public:
  // Clears the flag first, so that a stop requested during an earlier folder run in the same
  // process does not end this one at its first file. The handlers in place before are saved for
  // the destructor.
  StopBetweenFiles() {
    g_stopRequested = 0;
#ifdef _WIN32
    // On Windows only std::signal is used. Its return value is the handler it replaced, which the
    // destructor puts back.
    previousInt_ = std::signal(SIGINT, RequestStop);
    previousTerm_ = std::signal(SIGTERM, RequestStop);
#else
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // an interrupted write of a progress line goes on
    // The replaced dispositions land in previousInt_ and previousTerm_, which the destructor
    // restores in the same order.
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
#endif
  }
  // Puts back whatever handled SIGINT and SIGTERM before, so after the loop Ctrl+C acts again as
  // it did before the command started.
  ~StopBetweenFiles() {
#ifdef _WIN32
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
#else
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
#endif
  }
  // Copying is forbidden because each copy's destructor would restore the old handlers again while
  // the original still relies on its own.
  StopBetweenFiles(const StopBetweenFiles&) = delete;
  StopBetweenFiles& operator=(const StopBetweenFiles&) = delete;

  // The progress callback of the folder loops: shows the file, false once stopped.
  static crypto::FolderProgress Progress(ProgressLine& progress) {
    // The lambda keeps a reference to `progress`, so the ProgressLine must outlive every call.
    // Both callers create it before the loop and keep it until the loop returns.
    return [&progress](std::size_t index, std::size_t total, const fs::path& file) {
      // The flag is checked before the next file is shown. Once a signal has arrived, this call
      // and every later one return false, and the file at `index` is never announced.
      if (g_stopRequested) return false;
      progress.Next(index, total, file);
      return true;
    };
  }

 private:
#ifdef _WIN32
  // SIG_DFL is only a starting value; the constructor always overwrites both fields.
  void (*previousInt_)(int) = SIG_DFL;
  void (*previousTerm_)(int) = SIG_DFL;
#else
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
#endif
};

// Used only to tell whether the encrypt question can be answered at all. POSIX isatty returns 1
// for a terminal.
bool StdinIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdin)) != 0;
#else
  return ::isatty(STDIN_FILENO) == 1;
#endif
}

// Asks on the terminal; only "y" or "yes" (any case) agrees.
bool Confirm(const std::string& question) {
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  // End of input, such as Ctrl+D or a closed standard input, counts as a refusal.
  if (!std::getline(std::cin, answer)) return false;
  // The answer is lowered first and then loses one trailing '\r' from a CRLF line, so "YES\r"
  // becomes "yes\r" and then "yes". Spaces are not trimmed, so " y" is refused.
  answer = AsciiLower(answer);
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return answer == "y" || answer == "yes";
}

// `skippedFails`: a skipped file is a conflict the user must settle, not a success.
int Finish(const crypto::FolderCryptResult& result, const std::string& status,
           bool skippedFails = false) {
  // The interruption note is printed before the status line, so that the counts are the last thing
  // shown.
  if (result.cancelled) PrintError("interrupted: the files done so far stay done");
  PrintError(status);
  // Any cancellation, failure, ambiguous file, .cry file not trashed or symbolic link makes the
  // exit status kExitFailed. Skipped files count only when skippedFails is set. For example, a
  // decrypt run whose only issue is three skipped files exits kExitOk, while an encrypt run with
  // one skipped file exits kExitFailed.
  return result.cancelled || result.failed > 0 || result.ambiguous > 0 || result.notTrashed > 0 ||
                 result.links > 0 || (skippedFails && result.skipped > 0)
             ? kExitFailed
             : kExitOk;
}

// A message about one file, in place of the progress line.
crypto::FolderFailure ReportFile(ProgressLine& progress) {
  // Clear removes the progress line first, so the message gets a line of its own. Only the file
  // name is quoted, not the full path.
  return [&progress](const fs::path& file, const std::string& what) {
    progress.Clear();
    PrintError(Quoted(file.filename()) + ": " + what);
  };
}

int RunEncryptFolder(const Invocation& inv) {
  // This check runs before the folder is looked at or a password is read. Without --yes and
  // without a terminal, the command stops with a usage error straight away.
  if (!inv.Has(kYesOption.name) && !StdinIsTerminal()) {
    return UsageError(inv.command, "no terminal to ask for confirmation: add --yes");
  }
  const std::string& folder = inv.operands[0];
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as "not a folder" instead
  // of throwing. u8path reads the operand as UTF-8.
  if (!fs::is_directory(fs::u8path(folder), ec)) {
    PrintError(FolderNotFoundText(FolderCrypt::kEncrypt));
    return kExitFailed;
  }
  const auto files = FolderCryptFiles(folder, FolderCrypt::kEncrypt);
  // A folder with nothing to encrypt is not an error: a note is printed and the exit status is
  // kExitOk.
  if (files.empty()) {
    PrintError(NothingInFolderText(folder, FolderCrypt::kEncrypt));
    return kExitOk;
  }
  int exitCode = kExitOk;
  int slot = 1;
  // On return, `slot` holds the slot the password came from. When no password is returned,
  // `exitCode` holds the status to end with.
  const std::optional<std::string> encryption = GetEncryptionPassword(inv, exitCode, &slot);
  if (!encryption) return exitCode;
  const std::string& password = *encryption;
  // A terminal's scrollback is no place for a secret: the texts name the slot instead.
  const std::string shown = SlotName(slot);
  // The question comes only after the password is known, so its text can name the slot.
  if (!inv.Has(kYesOption.name) && !Confirm(EncryptFolderQuestion(folder, shown))) {
    PrintError("cancelled: nothing was encrypted");
    return kExitFailed;
  }
  // The keys are derived once and used for every file in the list.
  const crypto::KeyAndIV keys = crypto::DerivePasswordKeys(password);
  crypto::FolderCryptResult result;
  {
    StopBetweenFiles stop;
    ProgressLine progress(files);
    result = crypto::EncryptFolderFiles(files, keys, StopBetweenFiles::Progress(progress),
                                        ReportFile(progress));
  }
  // true: a file whose existing .cry file does not decrypt to the same bytes is skipped, and that
  // must fail the run.
  return Finish(result, crypto::EncryptFolderStatus(result, shown), true);
}

// Unlike encrypt, nothing is asked before starting: decrypting needs no confirmation here.
int RunDecryptFolder(const Invocation& inv) {
  const std::string& folder = inv.operands[0];
  std::error_code ec;
  if (!fs::is_directory(fs::u8path(folder), ec)) {
    PrintError(FolderNotFoundText(FolderCrypt::kDecrypt));
    return kExitFailed;
  }
  const auto files = FolderCryptFiles(folder, FolderCrypt::kDecrypt);
  if (files.empty()) {
    PrintError(NothingInFolderText(folder, FolderCrypt::kDecrypt));
    return kExitOk;
  }
  int exitCode = kExitOk;
  // The whole keyring is fetched, because every password is tried on each .cry file.
  const auto keyring = GetKeyring(inv, PasswordUse::kDecrypt, false, exitCode);
  if (!keyring) return exitCode;
  // The ProgressLine lives for the whole function, outside the stop block, because the callbacks
  // stored in `options` capture it by reference.
  ProgressLine progress(files);
  crypto::DecryptFolderOptions options;
  options.keepCry = inv.Has(kKeepOption.name);
  options.onFailure = ReportFile(progress);
  // Every note first clears the progress line. The `why` text is used only for kNotTrashed, where
  // it carries the trash's reason.
  options.onNote = [&progress](const fs::path& file, crypto::DecryptNote note,
                               const std::string& why) {
    progress.Clear();
    switch (note) {
      case crypto::DecryptNote::kPossibly:
        PrintError(Quoted(file.filename()) +
                   ": possibly decrypted: a wrong password passes its check 1 time in 256");
        break;
      case crypto::DecryptNote::kChosen:
        PrintError(Quoted(file.filename()) +
                   ": possibly decrypted: more than one password fits it; the .cry file was "
                   "kept");
        break;
      case crypto::DecryptNote::kAmbiguous:
        PrintError(Quoted(file.filename()) +
                   ": NOT decrypted: more than one password fits it; left as it is "
                   "(give only its own password)");
        break;
      case crypto::DecryptNote::kNotTrashed:
        PrintError(Quoted(file.filename()) +
                   ": decrypted, but the .cry file was kept: the trash could not take it: " + why);
        break;
    }
  };
  crypto::FolderCryptResult result;
  {
    StopBetweenFiles stop;
    result =
        crypto::DecryptFolderFiles(files, *keyring, StopBetweenFiles::Progress(progress), options);
  }
  // Cleared after the loop so the status line does not share the terminal line with the last file
  // name.
  progress.Clear();
  // skippedFails stays false: a .cry file skipped because its plain name already exists does not
  // fail the decrypt run.
  return Finish(result, crypto::DecryptFolderStatus(result));
}

}  // namespace

// Adds both commands with their operand, help text and options. Both help texts end with the
// shared password note.
void AddFolderCommands(std::vector<Command>& commands) {
  commands.push_back(
      {"encrypt-folder",
       "DIR",
       "Encrypt every file of a folder",
       "Encrypts every file directly in DIR (not its subfolders, not names starting with\n"
       "\".\", not .cry files) with the encryption password: each file becomes its\n"
       "lower-cased name with \".cry\" added, and the plain file is deleted once its .cry\n"
       "file is complete and on disk. A file whose .cry file already exists is deleted\n"
       "when that .cry file decrypts to exactly its bytes (a run stopped before the\n"
       "deletion); otherwise both are kept, the file is reported and the exit status is\n"
       "1. A symbolic link is left alone, and so is the file it points to: it is reported\n"
       "and the exit status is 1. The question before starting is answered on the\n"
       "terminal, or by --yes. Ctrl+C stops after the current file.\n\n" +
           std::string(kPasswordNote),
       {PasswordFileOption(), PasswordStdinOption(), kYesOption},
       1,
       1,
       RunEncryptFolder});
  commands.push_back(
      {"decrypt-folder",
       "DIR",
       "Decrypt every .cry file of a folder",
       "Decrypts every .cry file directly in DIR, trying every password; each loses its\n"
       "\".cry\", and the .cry file goes to the trash once the plain file is complete and\n"
       "on disk (--keep leaves it in place). A file whose plain name already exists is\n"
       "skipped; one that no password opens, or more than one, stays as it is. Files a\n"
       "wrong password could have opened by chance (1 in 256) are named as \"possibly\"\n"
       "decrypted; so are those where the likelier of several fitting passwords was\n"
       "used, and their .cry files stay. Symbolic links are left alone (exit status 1).\n"
       "A .cry file carries no check value: a damaged one decrypts to wrong bytes without\n"
       "notice; what is plainly no .cry file (blocks of zeros) is refused. Ctrl+C stops\n"
       "after the current file.\n\n" +
           std::string(kPasswordNote),
       {PasswordFileOption(), PasswordStdinOption(), kKeepOption},
       1,
       1,
       RunDecryptFolder});
}

}  // namespace veilmark::cli
