// Encrypting and decrypting single files and whole folders.
#include "core/base/atomic_file.h"
#include "core/base/text_util.h"
#include "core/crypto/files.h"
#include "core/crypto/folder_crypt.h"
#include "core/crypto/trash.h"
#include "core/document/dialog_logic.h"
#include "core/document/document.h"
#include "core/document/flows.h"
#include "core/image/imaging.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace veilmark {

namespace {
// Puts a decrypted .cry into the trash rather than deleting it, and says what happened: a
// wrong password that fits by chance must never cost the only copy.
std::string DecryptFileStatus(const crypto::SlotDecryption& result, const fs::path& input,
                              const fs::path& output) {
  // The checks run in a fixed order: every status other than kOk returns a refusal before the
  // success branches, so the trash code below is reached only after a kOk result.
  if (result.status == crypto::FileStatus::kAmbiguous) {
    return Format(
        "File NOT decrypted: more than one password fits %s, so the right one cannot "
        "be told. The file was left as it is: decrypt it with only its own password defined.",
        input.filename().u8string().c_str());
  }
  if (result.status == crypto::FileStatus::kOutputNotWritable)
    return "File NOT decrypted: cannot write " + output.u8string() + ".";
  if (result.status == crypto::FileStatus::kInputIsLink)
    return "File NOT decrypted: " + input.filename().u8string() +
           " is a symbolic link. Select the file it points to.";
  if (result.status == crypto::FileStatus::kNotEncrypted)
    return "File NOT decrypted: " + input.filename().u8string() +
           " is not a Veilmark encrypted file.";
  // Any remaining failure status not named above is reported as a wrong password.
  if (result.status != crypto::FileStatus::kOk) return "File NOT decrypted, wrong password.";
  if (result.Chosen()) {
    // The right key may be the one that lost: the .cry file stays where it is.
    return Format(
        "File possibly decrypted: more than one password fits %s, so check %s. The .cry file "
        "was kept.",
        input.filename().u8string().c_str(), output.filename().u8string().c_str());
  }
  // MoveToTrash fills why only for the user's message, and only when the move fails.
  std::string why;
  // Reached only for a kOk result that was not Chosen(). The .cry goes to the trash instead of
  // being deleted, so a wrong password that happened to pass still leaves the original
  // recoverable.
  const bool trashed = crypto::MoveToTrash(input, &why);
  std::string text = result.Possibly()
                         ? Format(
                               "File possibly decrypted: a wrong password passes its check 1 "
                               "time in 256, so check %s.",
                               output.filename().u8string().c_str())
                         : std::string("File decrypted successfully.");
  // A trash failure is always mentioned. A successful move is mentioned only when the result is
  // uncertain. Example: Possibly() true and trashed true give "File possibly decrypted: … check
  // x.jpg. The .cry file is in the trash."
  if (!trashed) {
    text += " The .cry file was kept: the trash could not take it (" + why + ").";
  } else if (result.Possibly()) {
    text += " The .cry file is in the trash.";
  }
  return text;
}
}  // namespace

// Returns true without asking when nothing exists at the output path, so a fresh target never
// prompts.
bool CLumicraftDoc::ConfirmReplaceOutput(const std::string& output) {
  if (!PathExists(output)) return true;
  return m_ui.AskYesNo(
      Format("The file %s already exists.\n\nDo you want to replace it?", output.c_str()),
      "File exists", MessageIcon::Question);
}

void CLumicraftDoc::OnEncryptFile() {
  const std::string* slotPassword = EncryptionPasswordOrWarn();
  if (!slotPassword) return;
  // The password is copied so its value stays fixed while the dialogs and the encryption below
  // run.
  const std::string password = *slotPassword;
  // The tool windows stay hidden until this scope object is destroyed at any return.
  ScopedToolWindowsHidden hidden(m_ui);
  const auto input = m_ui.PickFile(FileDialogMode::kEncrypt, "Select file to encrypt",
                                   image::BuildAllFilesFilter());
  // A cancelled dialog, or a file that vanished after it was picked, ends the command silently.
  if (!input || !PathExists(*input)) return;
  // The output sits beside the input with the extension appended, so "a.jpg" becomes "a.jpg"
  // followed by kCryExtension.
  const std::string output = *input + crypto::kCryExtension;
  if (!ConfirmReplaceOutput(output)) return;

  crypto::FileStatus status;
  // Filled by EncryptFile with the identity of the input as it was read; the removal below
  // compares against it.
  base::FileIdentity read;
  {
    // The busy scope covers only this block, so the cursor is restored before any message box
    // appears.
    BusyScope busy(*this);
    base::RemoveStaleTemporaryFiles(fs::u8path(output).parent_path());
    status = crypto::EncryptFile(fs::u8path(*input), fs::u8path(output),
                                 crypto::DerivePasswordKeys(password), {}, &read);
  }
  // Only the symbolic-link case gets its own explanation; every other failure gets the generic
  // message.
  if (status == crypto::FileStatus::kInputIsLink) {
    m_ui.ShowMessage(Format("File encryption error.\n\n%s is a symbolic link: it and the file it "
                            "points to were left as they are. Select the file itself.",
                            FileNameFromPath(*input).c_str()),
                     {}, MessageIcon::Question);
    return;
  }
  if (status != crypto::FileStatus::kOk) {
    m_ui.ShowMessage("File encryption error.", {}, MessageIcon::Question);
    return;
  }
  // ec receives any filesystem error from the removal, but only the kChanged result produces a
  // message.
  std::error_code ec;
  // The original is removed only if it still matches what was encrypted. A changed file is kept
  // beside the .cry, and the encryption is still reported as a success below.
  if (base::RemoveIfUnchanged(fs::u8path(*input), read, ec) == base::RemoveResult::kChanged) {
    m_ui.ShowMessage(Format("%s changed while it was encrypted. The .cry file holds it as it was "
                            "read; both files are kept.",
                            FileNameFromPath(*input).c_str()),
                     "File encrypted", MessageIcon::Exclamation);
  }
  // The status names the slot, never the password.
  const std::string done =
      "File encrypted successfully. Password: " + EncryptionSlotName(m_crypto.m_nPasswordIndex);
  // The folder listing is reloaded only when the input lies in the shown folder, so that the new
  // .cry appears there.
  if (IsInCurrentFolder(*input))
    RefreshCurrentFolder(done);
  else
    m_ui.SetStatusText(done);
}

void CLumicraftDoc::OnDecryptFile() {
  // Decryption tries every defined slot, so any one defined password is enough; encryption instead
  // needs the selected slot to be usable.
  if (!CheckPasswordsDefined()) return;
  ScopedToolWindowsHidden hidden(m_ui);
  const auto input = m_ui.PickFile(FileDialogMode::kDecrypt, "Select file to decrypt",
                                   image::BuildEncryptedFilter());
  if (!input || !PathExists(*input)) return;
  const fs::path output = crypto::DecryptedPath(fs::u8path(*input));
  if (!ConfirmReplaceOutput(output.u8string())) return;

  crypto::SlotDecryption result;
  {
    BusyScope busy(*this);
    // The keyring holds all slots, and DecryptFileWithSlots decides which one fits; the result can
    // report an ambiguous match.
    const crypto::SlotKeyring keyring(m_crypto.m_arrPasswords);
    base::RemoveStaleTemporaryFiles(output.parent_path());
    result = crypto::DecryptFileWithSlots(fs::u8path(*input), output, keyring);
  }
  const std::string status = DecryptFileStatus(result, fs::u8path(*input), output);
  // The folder is refreshed only after kOk; every failure leaves the files as they were, so only
  // the status text changes.
  if (result.status == crypto::FileStatus::kOk && IsInCurrentFolder(*input))
    RefreshCurrentFolder(status);
  else
    m_ui.SetStatusText(status);
}

// The checks go in order: folder exists, usable password, files to process, then the user's
// confirmation. Each can end the command before any key is derived.
void CLumicraftDoc::OnEncryptFolder() {
  if (!IsDirectory(m_folder.m_strFolder)) {
    m_ui.ShowMessage(FolderNotFoundText(FolderCrypt::kEncrypt), "Folder not found",
                     MessageIcon::Exclamation);
    return;
  }
  const std::string* slotPassword = EncryptionPasswordOrWarn();
  if (!slotPassword) return;
  const std::string password = *slotPassword;
  const auto files = FolderCryptFiles(m_folder.m_strFolder, FolderCrypt::kEncrypt);
  if (files.empty()) {
    m_ui.ShowMessage(NothingInFolderText(m_folder.m_strFolder, FolderCrypt::kEncrypt), {},
                     MessageIcon::Question);
    return;
  }
  const std::string slot = EncryptionSlotName(m_crypto.m_nPasswordIndex);
  if (!m_ui.AskYesNo(EncryptFolderQuestion(m_folder.m_strFolder, slot), {}, MessageIcon::None))
    return;

  crypto::FolderCryptResult result;
  {
    BusyScope busy(*this);
    // The keys are derived once, so every file in the folder is encrypted under the same slot
    // password.
    const crypto::KeyAndIV keys = crypto::DerivePasswordKeys(password);
    // The progress range is the file count, matched by the file index the callback passes.
    m_ui.BeginProgress("Encrypt folder", "Encrypting files ...", static_cast<int>(files.size()));
    result = crypto::EncryptFolderFiles(
        files, keys, FolderProgressCallback(),
        [this](const fs::path& file, const std::string& what) {
          m_ui.ShowMessage(Format("%s\n\nFile: %s", what.c_str(), file.u8string().c_str()), {},
                           MessageIcon::Question);
        });
    m_ui.EndProgress();
  }
  // The folder is refreshed whatever the result, since some files may have changed even if others
  // failed.
  RefreshCurrentFolder(crypto::EncryptFolderStatus(result, slot));
}

void CLumicraftDoc::OnDecryptFolder() {
  if (!IsDirectory(m_folder.m_strFolder)) {
    m_ui.ShowMessage(FolderNotFoundText(FolderCrypt::kDecrypt), "Folder not found",
                     MessageIcon::Exclamation);
    return;
  }
  if (!CheckPasswordsDefined()) return;
  const auto files = FolderCryptFiles(m_folder.m_strFolder, FolderCrypt::kDecrypt);
  if (files.empty()) {
    m_ui.ShowMessage(NothingInFolderText(m_folder.m_strFolder, FolderCrypt::kDecrypt), {},
                     MessageIcon::Question);
    return;
  }
  crypto::FolderCryptResult result;
  {
    BusyScope busy(*this);
    // All slots are offered to each file. Unlike encryption, no confirmation is asked before the
    // folder is processed.
    const crypto::SlotKeyring keyring(m_crypto.m_arrPasswords);
    m_ui.BeginProgress("Decrypt folder", "Decrypting files ...", static_cast<int>(files.size()));
    result = crypto::DecryptFolderFiles(files, keyring, FolderProgressCallback());
    m_ui.EndProgress();
  }
  RefreshCurrentFolder(crypto::DecryptFolderStatus(result));
}

std::function<bool(std::size_t, std::size_t, const fs::path&)>
CLumicraftDoc::FolderProgressCallback() {
  // The total argument is ignored because BeginProgress already set the range. The index is
  // narrowed to int, and UpdateProgress's answer is passed back to the folder routine.
  return [this](std::size_t index, std::size_t, const fs::path& file) {
    return m_ui.UpdateProgress(static_cast<int>(index), file.filename().u8string());
  };
}

}  // namespace veilmark
