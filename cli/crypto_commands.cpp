// encrypt, decrypt, msg-encrypt and msg-decrypt.
#include "cli/cli.h"
#include "cli/password_input.h"
#include "cli/progress.h"
#include "core/base/text_util.h"
#include "core/base/atomic_file.h"
#include "core/crypto/files.h"
#include "core/crypto/message.h"
#include "core/crypto/trash.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace veilmark::cli {

namespace {

namespace fs = std::filesystem;
using crypto::FileStatus;

// Only msg-decrypt lists this option, through decryptOptions. Without it, a terminal gets the
// message passed through VisibleText.
const Option kMessageRawOption{"--raw", "",
                               "write the message's bytes as they are, also to a terminal"};

// Turns a failed status into the reason printed after the error prefix. kOk gives an empty string.
std::string Reason(FileStatus status, const fs::path& input, const fs::path& output) {
  switch (status) {
    case FileStatus::kInputUnreadable:
      return "cannot read " + Quoted(input);
    case FileStatus::kOutputNotWritable:
      return "cannot write " + Quoted(output);
    case FileStatus::kOutputExists:
      return Quoted(output) + " already exists (--force replaces it)";
    case FileStatus::kWrongPassword:
      return "wrong password";
    case FileStatus::kAmbiguous:
      return "more than one password fits it; the file was left as it is (give only its "
             "own password)";
    case FileStatus::kInputIsLink:
      return Quoted(input) +
             " is a symbolic link: it and the file it points to were left as they are (name the "
             "file itself)";
    case FileStatus::kNotEncrypted:
      return "it is not a Veilmark encrypted file; nothing was written";
    case FileStatus::kOk:
      break;
  }
  return {};
}

// The source is removed only once its replacement is complete and on disk, and only while it
// is still the file that was read.
bool RemoveReplaced(const fs::path& source, const base::FileIdentity& read) {
  std::error_code ec;
  // RemoveIfUnchanged compares the source with the identity recorded while it was read. kChanged
  // keeps both files; kFailed falls through to report ec's message.
  switch (base::RemoveIfUnchanged(source, read, ec)) {
    case base::RemoveResult::kRemoved:
      return true;
    case base::RemoveResult::kChanged:
      PrintError(Quoted(source) +
                 ": encrypted, but it changed while it was read: the .cry file holds it as it "
                 "was read, and both files are kept");
      return false;
    case base::RemoveResult::kFailed:
      break;
  }
  PrintError(Quoted(source) + ": written, but the original could not be removed: " + ec.message());
  return false;
}

// Clears the temporary files that killed runs left in each output folder, once per folder.
class StaleTemporaryCleaner {
 public:
  // An output with no folder, such as "a.cry", cleans "." as "./b.cry" does; after
  // lexically_normal both count as one folder and are cleaned once.
  void Clean(const fs::path& output) {
    fs::path folder = output.parent_path();
    if (folder.empty()) folder = ".";
    if (done_.insert(folder.lexically_normal()).second) base::RemoveStaleTemporaryFiles(folder);
  }

 private:
  // The folders already cleaned during this run.
  std::set<fs::path> done_;
};

const Option kKeepOption{"--keep", "", "leave each .cry file where it is after decrypting it"};

// Encrypts each operand with slot 0's keys. A failure on one file sets the failed exit status and
// moves on to the next operand.
int RunEncrypt(const Invocation& inv) {
  int exitCode = kExitOk;
  const auto ring = GetKeyring(inv, PasswordUse::kEncrypt, false, exitCode);
  if (!ring) return exitCode;
  const crypto::FileOptions options{inv.Has(ForceOption().name)};
  StaleTemporaryCleaner cleaner;
  for (const std::string& name : inv.operands) {
    const fs::path input = fs::u8path(name);
    // The output name is the operand's own string with the .cry extension appended.
    const fs::path output = fs::u8path(name + crypto::kCryExtension);
    cleaner.Clean(output);
    base::FileIdentity read;
    // read receives the identity of the file as it was read, which RemoveReplaced checks before
    // deleting.
    const FileStatus status = crypto::EncryptFile(input, output, ring->Keys(0), options, &read);
    if (status != FileStatus::kOk) {
      PrintError(Quoted(input) + ": File encryption error. " + Reason(status, input, output));
      exitCode = kExitFailed;
      continue;
    }
    // The plain file is removed only after encryption succeeded. If removal fails, the .cry file
    // stays, no success line is printed and the exit status is failed.
    if (!RemoveReplaced(input, read)) {
      exitCode = kExitFailed;
      continue;
    }
    std::cerr << Quoted(input) << " -> " << Quoted(output) << ": File encrypted successfully."
              << std::endl;
  }
  return exitCode;
}

int RunDecrypt(const Invocation& inv) {
  int exitCode = kExitOk;
  // Unlike encryption, decryption tries every slot of the keyring.
  const auto ring = GetKeyring(inv, PasswordUse::kDecrypt, false, exitCode);
  if (!ring) return exitCode;
  const crypto::FileOptions options{inv.Has(ForceOption().name)};
  StaleTemporaryCleaner cleaner;
  struct Decrypted {
    fs::path input, output;
    bool possibly, chosen;
  };
  std::vector<Decrypted> decrypted;
  std::set<fs::path> seen;
  for (const std::string& name : inv.operands) {
    const fs::path input = fs::u8path(name);
    // When weakly_canonical fails, ec is set and the operand is processed anyway, never skipped as
    // a duplicate.
    std::error_code ec;
    // A file named twice is decrypted once: its .cry goes to the trash once.
    if (!seen.insert(fs::weakly_canonical(input, ec)).second && !ec) continue;
    // An operand without the .cry extension is refused before any output path is derived.
    if (!crypto::HasCryExtension(input)) {
      PrintError(Quoted(input) + ": not a .cry file");
      exitCode = kExitFailed;
      continue;
    }
    const fs::path output = crypto::DecryptedPath(input);
    cleaner.Clean(output);
    const crypto::SlotDecryption result =
        crypto::DecryptFileWithSlots(input, output, *ring, options);
    if (result.status == FileStatus::kWrongPassword) {
      PrintError(Quoted(input) + ": File NOT decrypted, wrong password.");
      exitCode = kExitFailed;
      continue;
    }
    if (result.status != FileStatus::kOk) {
      PrintError(Quoted(input) + ": File NOT decrypted: " + Reason(result.status, input, output));
      exitCode = kExitFailed;
      continue;
    }
    // possibly and chosen are kept for the trash step and the report below.
    decrypted.push_back({input, output, result.Possibly(), result.Chosen()});
  }
  // The .cry files go to the trash together once everything is decrypted: where the
  // Recycle Bin cannot take some of them, Windows asks once for the run, not per file. A
  // choice between several fitting keys may have gone wrong: that .cry file stays.
  const bool keepAll = inv.Has(kKeepOption.name);
  std::vector<std::string> whys(decrypted.size());
  std::vector<bool> trashed(decrypted.size(), false);
  // Files decrypted by a choice between fitting keys stay out of the batch. index maps each batch
  // position back to its entry in decrypted.
  if (!keepAll) {
    std::vector<fs::path> cryFiles;
    std::vector<std::size_t> index;
    for (std::size_t i = 0; i < decrypted.size(); ++i) {
      if (decrypted[i].chosen) continue;
      cryFiles.push_back(decrypted[i].input);
      index.push_back(i);
    }
    std::vector<std::string> cryWhys(cryFiles.size());
    // One flag per file comes back, with any reason in cryWhys at the same position.
    const std::vector<bool> cryTrashed = crypto::MoveAllToTrash(cryFiles, cryWhys);
    for (std::size_t k = 0; k < index.size(); ++k) {
      trashed[index[k]] = cryTrashed[k];
      whys[index[k]] = cryWhys[k];
    }
  }
  // Example: without --keep, a file that was neither chosen nor trashed is refused. That is an
  // error with the failed exit status; if it is also only possibly decrypted, its line says the
  // .cry file was kept, and otherwise no success line follows.
  for (std::size_t i = 0; i < decrypted.size(); ++i) {
    const Decrypted& d = decrypted[i];
    const bool keep = keepAll || d.chosen;
    const bool refused = !keep && !trashed[i];
    if (refused) {
      PrintError(Quoted(d.input) + ": decrypted to " + Quoted(d.output) +
                 ", but the .cry file was kept: the trash could not take it: " + whys[i]);
      exitCode = kExitFailed;
    }
    if (d.possibly) {
      std::cerr << Quoted(d.input) << " -> " << Quoted(d.output)
                << (d.chosen ? ": File possibly decrypted: more than one password fits it, so "
                               "check it; "
                             : ": File possibly decrypted: a wrong password passes its check 1 "
                               "time in 256, so check it; ")
                << (keep || refused ? "the .cry file was kept." : "the .cry file is in the trash.")
                << std::endl;
      continue;
    }
    if (refused) continue;
    std::cerr << Quoted(d.input) << " -> " << Quoted(d.output) << ": File decrypted successfully."
              << std::endl;
  }
  return exitCode;
}

std::string ReadStandardInput() {
#ifdef _WIN32
  // Binary mode keeps Windows from translating line breaks, so the bytes arrive as sent.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::ostringstream text;
  text << std::cin.rdbuf();
  return text.str();
}

int RunMessageEncrypt(const Invocation& inv) {
  int exitCode = kExitOk;
  const auto ring = GetKeyring(inv, PasswordUse::kEncrypt, true, exitCode);
  if (!ring) return exitCode;
  std::string text = ReadStandardInput();
  // The final line break that every shell tool adds is not part of the message.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // At most one final break is dropped: "hi\r\n" and "hi\r" become "hi", while "hi\n\n" stays
  // "hi\n".
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (text.empty()) {
    PrintError("msg-encrypt: the message to encrypt is empty");
    return kExitFailed;
  }
  // The block is encrypted with slot 0's keys and written as one line.
  std::cout << crypto::EncryptMessage(crypto::MessagePlaintext(text), ring->Keys(0)) << "\n";
  // The plaintext is overwritten with zeros once the block is written. The exit status then
  // depends only on whether the flush succeeds.
  std::fill(text.begin(), text.end(), '\0');
  return std::cout.flush() ? kExitOk : kExitFailed;
}

int RunMessageDecrypt(const Invocation& inv) {
  int exitCode = kExitOk;
  const auto ring = GetKeyring(inv, PasswordUse::kDecrypt, true, exitCode);
  if (!ring) return exitCode;
  const std::string block = ReadStandardInput();
  // Input made only of spaces, tabs and line breaks counts as no block at all.
  if (block.find_first_not_of(" \t\r\n") == std::string::npos) {
    PrintError("msg-decrypt: no message block on standard input");
    return kExitFailed;
  }
  const crypto::BlockShape shape = crypto::InspectMessageBlock(block);
  // A block that is not hex or is incomplete stops here. A trailing digit only prints its notice,
  // and decryption goes on.
  if (shape == crypto::BlockShape::kNotHex || shape == crypto::BlockShape::kIncomplete) {
    PrintError(crypto::BlockShapeText(shape));
    return kExitFailed;
  }
  if (shape == crypto::BlockShape::kTrailingDigit) PrintError(crypto::BlockShapeText(shape));
  // nullopt when no slot's keys decrypt the block.
  std::optional<std::string> text = crypto::DecryptMessageWithSlots(block, *ring);
  if (!text) {
    PrintError("Message NOT decrypted, wrong password.");
    return kExitFailed;
  }
  // Whoever encrypted the message chose its bytes: on a terminal it may break lines but
  // never send escape sequences or reorder the text, as extract shows hidden messages.
  if (StdoutIsTerminal() && !inv.Has(kMessageRawOption.name)) {
    std::string visible = VisibleText(*text, true);
    std::fill(text->begin(), text->end(), '\0');
    text->swap(visible);
  }
  std::cout << *text;
  if (text->back() != '\n') std::cout << "\n";
  std::fill(text->begin(), text->end(), '\0');
  return std::cout.flush() ? kExitOk : kExitFailed;
}

}  // namespace

// Registers the four crypto commands. encrypt and decrypt take one or more operands (-1 means no
// upper limit); the message commands take none.
void AddCryptoCommands(std::vector<Command>& commands) {
  const std::vector<Option> fileOptions{PasswordFileOption(), PasswordStdinOption(), ForceOption()};
  // Listed so that asking for it gets an explanation rather than "unknown option".
  const Option noPasswordStdin{PasswordStdinOption().name, "",
                               "not available: standard input carries the message"};
  // Both message commands list --password-stdin only to explain it. decryptOptions adds --raw to
  // the same list.
  const std::vector<Option> messageOptions{PasswordFileOption(), noPasswordStdin};
  std::vector<Option> decryptOptions = messageOptions;
  decryptOptions.push_back(kMessageRawOption);
  commands.push_back(
      {"encrypt", "FILE...", "Encrypt files into .cry files",
       "Each FILE becomes FILE.cry, encrypted with the first password. The plain file is\n"
       "deleted once the .cry file is complete and flushed to disk; on any failure it\n"
       "stays as it was. An existing FILE.cry is left alone unless --force is given.\n"
       "Symbolic links are refused: name the file itself.\n\n" +
           std::string(kPasswordNote),
       fileOptions, 1, -1, RunEncrypt});
  // decrypt adds --keep to the file options; the --keep option decides in RunDecrypt whether any
  // .cry file goes to the trash.
  commands.push_back(
      {"decrypt",
       "FILE.cry...",
       "Decrypt .cry files",
       "Each FILE.cry becomes FILE, trying every password. Once FILE is complete and\n"
       "flushed to disk the .cry file goes to the trash (--keep leaves it in place): a\n"
       "wrong password passes the check by chance 1 time in 256, and such a file is\n"
       "reported as only \"possibly\" decrypted. When more than one password fits, the\n"
       "likelier one decrypts, only \"possibly\", and the .cry file stays; when that\n"
       "cannot be told, or none fits, nothing is written. An existing FILE is left alone\n"
       "unless --force is given. Symbolic links are refused.\n\n"
       "A .cry file carries no check value: a damaged one decrypts to wrong bytes\n"
       "without notice. Only what is plainly no .cry file (blocks of zeros, as in a\n"
       "sparse or wiped file) is refused before anything is written.\n\n" +
           std::string(kPasswordNote),
       {PasswordFileOption(), PasswordStdinOption(), ForceOption(), kKeepOption},
       1,
       -1,
       RunDecrypt});
  commands.push_back(
      {"msg-encrypt", "", "Encrypt a message from standard input into a hexadecimal block",
       "Reads the message from standard input (a final line break is dropped), stamps it\n"
       "with the local time and writes the encrypted block, one line of hexadecimal\n"
       "digits, to standard output.\n\n" +
           std::string(kPasswordNote),
       messageOptions, 0, 0, RunMessageEncrypt});
  commands.push_back(
      {"msg-decrypt", "", "Decrypt a hexadecimal block from standard input",
       "Reads a message block from standard input (spaces, line breaks and lower-case\n"
       "digits are fine) and writes the time it was encrypted and the message to standard\n"
       "output, trying every password in order. On a terminal the message's control and\n"
       "bidirectional characters are shown as \\xNN and <U+NNNN> (--raw: as they are).\n\n" +
           std::string(kPasswordNote),
       decryptOptions, 0, 0, RunMessageDecrypt});
}

}  // namespace veilmark::cli
