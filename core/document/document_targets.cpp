// Hide targets, the secret message, the passwords and the message encryption dialog.
#include "core/base/text_util.h"
#include "core/base/timestamp.h"
#include "core/crypto/message.h"
#include "core/document/command_ids.h"
#include "core/document/dialog_logic.h"
#include "core/document/document.h"
#include "core/document/flows.h"
#include "core/image/imaging.h"

namespace veilmark {

using image::ID_HIDE_FILE_DISPLAY;
using image::ID_HIDE_MESSAGE_DISPLAY;

// Returns the first refusal in slot order, or an empty string when every password passes; an empty
// result therefore means valid.
std::string PasswordsValidationMessage(const PasswordsDialogData& data) {
  for (const std::string& p : data.passwords)
    if (std::string refusal = PasswordLengthRefusal(p); !refusal.empty()) return refusal;
  return {};
}

void CLumicraftDoc::OnSelectFileToHide() {
  ScopedToolWindowsHidden hidden(m_ui);
  const auto path = m_ui.PickFile(FileDialogMode::kHide, "Select file to hide",
                                  image::BuildFileToHideFilter(image::ImageDecoders()));
  // A cancelled or vanished selection leaves the previous file to hide in place.
  if (!path || !PathExists(*path)) return;
  // Measured in bytes of the path string; an overlong path is rejected before it is stored.
  if (path->size() > kMaxFileToHidePath) {
    m_ui.ShowMessage("The name of the selected file is too long.", "File too long",
                     MessageIcon::Error);
    return;
  }
  m_hide.m_strFileToHide = *path;
  UpdateFileToHideMenuItem();
  m_ui.SetStatusText("File to hide selected successfully");
}

void CLumicraftDoc::OnUnselectFileToHide() {
  m_hide.m_strFileToHide.clear();
  UpdateFileToHideMenuItem();
  m_ui.SetStatusText("File to hide successfully unselected");
}

void CLumicraftDoc::OnEnterMessageToHide() {
  ScopedToolWindowsHidden hidden(m_ui);
  std::string message = m_hide.m_strMessageToHide;
  bool save = m_hide.m_bSaveMessage != 0;
  // The dialog edits copies, so cancelling leaves the stored message and flag untouched.
  if (!m_ui.EditSecretMessage(message, save)) return;
  m_hide.m_strMessageToHide = CutToCharacters(message, kMaxMessageLength);
  m_hide.m_bSaveMessage = save ? 1 : 0;
  // Runs only after both fields are updated, so the values just confirmed are the ones written.
  SaveSettings();
  UpdateMessageMenuItem();
}

void CLumicraftDoc::UpdateFileToHideMenuItem() {
  std::string text = "<No file to hide selected>";
  bool checked = false;
  // Existence is checked on every update: a file removed since selection shows the placeholder,
  // unchecked, while its path stays stored.
  if (!m_hide.m_strFileToHide.empty() && PathExists(m_hide.m_strFileToHide)) {
    // Integer division floors the size, so a 1536-byte file shows "(1 Ks)" and anything under 1024
    // bytes shows "(0 Ks)".
    text = Format("(%lld Ks) %s", FileSizeOf(m_hide.m_strFileToHide) / 1024,
                  FileNameFromPath(m_hide.m_strFileToHide).c_str());
    checked = true;
  }
  m_ui.SetMenuItem(ID_HIDE_FILE_DISPLAY, text, checked);
}

void CLumicraftDoc::UpdateMessageMenuItem() {
  std::string text = "<No secret message to hide>";
  bool checked = false;
  if (!m_hide.m_strMessageToHide.empty()) {
    std::string shown = CutToCharacters(m_hide.m_strMessageToHide, 20);
    // Comparing byte lengths detects that the cut removed text, and only then is "..." added. The
    // count shown is in bytes, not characters.
    if (shown.size() < m_hide.m_strMessageToHide.size()) shown += "...";
    text =
        Format("(%d bytes) %s", static_cast<int>(m_hide.m_strMessageToHide.size()), shown.c_str());
    checked = true;
  }
  m_ui.SetMenuItem(ID_HIDE_MESSAGE_DISPLAY, text, checked);
}

void CLumicraftDoc::OnSettingsPasswords() {
  ScopedToolWindowsHidden hidden(m_ui);
  PasswordsDialogData data;
  for (int i = 0; i < crypto::kPasswordSlots; ++i)
    data.passwords[i] = m_crypto.m_arrPasswords[static_cast<std::size_t>(i)];
  // An out-of-range stored index reaches the dialog as -1.
  data.selected =
      m_crypto.m_nPasswordIndex >= 0 && m_crypto.m_nPasswordIndex < crypto::kPasswordSlots
          ? m_crypto.m_nPasswordIndex
          : -1;
  data.save = m_crypto.m_bSavePasswords != 0;
  if (!m_ui.EditPasswords(data)) return;
  for (int i = 0; i < crypto::kPasswordSlots; ++i) {
    m_crypto.m_arrPasswords[static_cast<std::size_t>(i)] =
        CutToCharacters(data.passwords[i], kMaxPasswordLength);
  }
  // Only 1 to 4 are kept; any other value, including 0 and -1, is stored as 0.
  m_crypto.m_nPasswordIndex = data.selected >= 1 && data.selected <= 4 ? data.selected : 0;
  m_crypto.m_bSavePasswords = data.save ? 1 : 0;
  SaveSettings();
}

// Returns a pointer to the string PasswordForEncryption refers to, or null after explaining why.
// Both an empty slot and the sample password are refused.
const std::string* CLumicraftDoc::EncryptionPasswordOrWarn() {
  const std::string& password = PasswordForEncryption();
  if (password.empty()) {
    m_ui.ShowMessage(EmptySlotMessage(crypto::ValidSlotIndex(m_crypto.m_nPasswordIndex)), {},
                     MessageIcon::Question);
    return nullptr;
  }
  if (password == crypto::kSamplePassword) {
    m_ui.ShowMessage(crypto::kSamplePasswordRefusal, "Sample password", MessageIcon::Exclamation);
    return nullptr;
  }
  return &password;
}

bool CLumicraftDoc::CheckPasswordsDefined() {
  if (crypto::AnyPasswordDefined(m_crypto.m_arrPasswords)) return true;
  m_ui.ShowMessage(
      "There are no defined passwords to decrypt.\nPlease define the passwords in "
      "'Settings/Passwords'.",
      {}, MessageIcon::Question);
  return false;
}

void CLumicraftDoc::OnEncryptDecryptMessage() {
  ScopedToolWindowsHidden hidden(m_ui);
  // The dialog model gets the document for password checks, and the UI serves as both its prompts
  // and its platform services.
  MessageDialogModel model(*this, m_ui, m_ui);
  model.input = m_crypto.m_strCryMessageIn;
  model.output = m_crypto.m_strCryMessageOut;
  model.save = m_crypto.m_bSaveCryMessages != 0;
  // Edits reach the stored fields and settings only when the dialog is accepted.
  if (!m_ui.RunMessageDialog(model)) return;
  m_crypto.m_strCryMessageIn = model.input;
  m_crypto.m_strCryMessageOut = model.output;
  m_crypto.m_bSaveCryMessages = model.save ? 1 : 0;
  SaveSettings();
}

MessageDialogModel::MessageDialogModel(CLumicraftDoc& doc, DocumentPrompts& prompts,
                                       PlatformServices& platform)
    : doc_(doc), prompts_(prompts), platform_(platform) {}

void MessageDialogModel::Encrypt() {
  if (input.empty()) {
    prompts_.ShowMessage("Please enter in 'Message input' box the message to encrypt.", {},
                         MessageIcon::Question);
    return;
  }
  const std::string* password = doc_.EncryptionPasswordOrWarn();
  if (!password) return;
  // Uses only the selected slot. The output box changes only after the password checks pass.
  output = crypto::EncryptMessage(crypto::MessagePlaintext(input), *password);
}

void MessageDialogModel::Decrypt() {
  if (input.empty()) {
    prompts_.ShowMessage(
        "Please enter in 'Message input' box the hexadecimal block\nof the message to decrypt.", {},
        MessageIcon::Question);
    return;
  }
  if (!doc_.CheckPasswordsDefined()) return;
  // The block is inspected before any key is tried: non-hex or incomplete input puts the
  // explanation into the output box and stops, while a trailing digit only warns and decryption
  // goes ahead.
  const crypto::BlockShape shape = crypto::InspectMessageBlock(input);
  if (shape == crypto::BlockShape::kNotHex || shape == crypto::BlockShape::kIncomplete) {
    output = crypto::BlockShapeText(shape);
    return;
  }
  if (shape == crypto::BlockShape::kTrailingDigit)
    prompts_.ShowMessage(crypto::BlockShapeText(shape), {}, MessageIcon::Question);
  const crypto::SlotKeyring keyring(doc_.Passwords());
  // Every slot is tried. A failure is written into the output box rather than shown as a message.
  if (std::optional<std::string> result = crypto::DecryptMessageWithSlots(input, keyring)) {
    output = std::move(*result);
    return;
  }
  output = "Message NOT decrypted, wrong password.";
}

void MessageDialogModel::Clear() {
  input.clear();
  output.clear();
}

void MessageDialogModel::Paste() {
  const auto text = platform_.GetClipboardText();
  // With no clipboard text, the input box keeps its contents.
  if (!text) {
    prompts_.ShowMessage("No text in Clipboard", "Clipboard error", MessageIcon::Error);
    return;
  }
  input = *text;
}

// The output is copied as it stands, even when it is empty.
void MessageDialogModel::Copy() { platform_.SetClipboardText(output); }

}  // namespace veilmark
