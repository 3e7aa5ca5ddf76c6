// Construction, settings, folder listing, selection, undo history and command enabling.
#include "core/document/document.h"

#include "core/base/atomic_file.h"
#include "core/base/text_util.h"
#include "core/document/command_ids.h"
#include "core/document/flows.h"
#include "core/document/settings.h"
#include "core/image/argb_image.h"
#include "core/image/imaging.h"
#include "core/stego/kinds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace veilmark {

using stego::KIND_HIDDEN_IMAGE;
using stego::KIND_HIDDEN_MESSAGE;
using stego::KIND_PLAIN;

using namespace image;  // command ids

namespace {
// Both IsCommandEnabled and OnCommand test this first, so an image-operation id never reaches
// their switches.
bool IsImageOperation(int id) { return ImageOpForCommand(id).has_value(); }

}  // namespace

// LoadSettings runs in the body, after every member including m_ui and m_settings is set up,
// because its first-run branch writes settings and calls OnHelpDisclaimer.
CLumicraftDoc::CLumicraftDoc(DocumentUi& ui, SettingsStore& settings, std::string samplesFolder)
    : m_strSamplesFolder(std::move(samplesFolder)), m_ui(ui), m_settings(settings) {
  LoadSettings();
}

CLumicraftDoc::~CLumicraftDoc() {
  // The worker is joined before anything it may use is released; the image and the temporary files
  // go only after it has finished.
  if (m_hWorker.joinable()) m_hWorker.join();
  m_pImage.reset();
  RemoveTempImage();
  if (!m_strPrivateTemp.empty()) {
    std::error_code ec;
    // The error_code overload keeps a locked or vanished folder from throwing out of the
    // destructor.
    fs::remove_all(fs::u8path(m_strPrivateTemp), ec);
  }
}

// --- Settings ---------------------------------------------------------------------------

void CLumicraftDoc::LoadSettings() {
  // Fills m_crypto and m_hide from the store before the first-run check can overwrite slot 0.
  settings_mapping::Load(m_settings, m_crypto, m_hide);

  // The value defaults to 1 when absent, so a store without it counts as a first run; writing 0 at
  // once makes the branch run only once.
  if (m_settings.GetInt("VeilmarkData", 1) != 0) {
    m_settings.WriteInt("VeilmarkData", 0);
    // The sample password goes to slot 0 and is selected, and both are written to the store and
    // flushed straight away rather than left for SaveSettings.
    m_crypto.m_arrPasswords[0] = crypto::kSamplePassword;
    m_crypto.m_nPasswordIndex = 0;
    m_settings.WriteString("PasswordCry01", m_crypto.m_arrPasswords[0]);
    m_settings.WriteInt(kSelectedPasswordValueName, 0);
    m_settings.Flush();
    OnHelpDisclaimer();
    // An empty samples path means no folder is known, and the selected folder is then left as
    // loaded.
    if (!m_strSamplesFolder.empty()) {
      m_settings.WriteString("FolderSelected", m_strSamplesFolder);
      m_settings.Flush();
    }
  }
}

void CLumicraftDoc::SaveSettings() { settings_mapping::Save(m_settings, m_crypto, m_hide); }

// Stored as 1 or 0, the form SaveSettings reads.
void CLumicraftDoc::SetSaveFlags(bool passwords, bool message, bool cryMessages) {
  m_crypto.m_bSavePasswords = passwords ? 1 : 0;
  m_hide.m_bSaveMessage = message ? 1 : 0;
  m_crypto.m_bSaveCryMessages = cryMessages ? 1 : 0;
}

// A slot outside 0..kPasswordSlots-1 is ignored without notice.
void CLumicraftDoc::SetPassword(int slot, std::string password) {
  if (slot >= 0 && slot < crypto::kPasswordSlots)
    m_crypto.m_arrPasswords[static_cast<std::size_t>(slot)] = std::move(password);
}

void CLumicraftDoc::SetWorkingImage(std::unique_ptr<image::ArgbImage> image) {
  // While busy the image is dropped: the unique_ptr parameter destroys it on return.
  if (!IsBusy()) m_pImage = std::move(image);
}

void CLumicraftDoc::ReleaseWorkingImage() {
  m_pImage.reset();
  // Refreshed after the reset so the preview no longer draws the released image.
  m_ui.RefreshPreview();
  RemoveTempImage();
}

// ValidSlotIndex turns a stored index outside 0..4 into a valid one, so the array access stays in
// bounds.
const std::string& CLumicraftDoc::PasswordForEncryption() const {
  return m_crypto
      .m_arrPasswords[static_cast<std::size_t>(crypto::ValidSlotIndex(m_crypto.m_nPasswordIndex))];
}

// --- Folder and selection ----------------------------------------------------------------

bool CLumicraftDoc::OpenFolder(const std::string& path) {
  // Returns false with the folder, list and working image unchanged.
  if (!MayReplaceWorkingImage()) return false;
  // The thumbnail builder is stopped before the folder and list change and restarted only after
  // Relist, so it never runs over a list being replaced.
  m_ui.StopThumbnailBuilder();
  m_folder.m_strFolder = path;
  DropWorkingImage();
  m_ui.SetStatusText({});
  m_folder.Relist();
  m_ui.StartThumbnailBuilder();
  ShowFolderStatistics();
  return true;
}

void CLumicraftDoc::DropWorkingImage() {
  // -1 makes HasValidSelection and CurrentKind treat the document as having no selection.
  m_nCurrent = -1;
  m_pImage.reset();
  m_bModified = false;
  ClearUndo();
  m_ui.RefreshPreview();
  // Hides the message panel left from the previous image.
  m_ui.ShowMessagePanel({}, {}, false, false);
  RemoveTempImage();
}

void CLumicraftDoc::RefreshCurrentFolder(const std::string& status) {
  if (m_folder.m_strFolder.empty()) return;
  // The command removed the file the working image came from (it encrypted it): unsaved
  // changes are asked about first, and Cancel keeps the image with the list as it was.
  if (HasValidSelection() && !PathExists(ImagePath(m_nCurrent)) && !MayReplaceWorkingImage()) {
    if (!status.empty()) m_ui.SetStatusText(status);
    return;
  }
  m_ui.StopThumbnailBuilder();
  // The selected file is remembered by name, because Relist may shift indices: "b.png" at index 3
  // moves to 4 when a new "a.png" is listed.
  const std::string selected = HasValidSelection()
                                   ? m_folder.m_arrDiskNames[static_cast<std::size_t>(m_nCurrent)]
                                   : std::string();
  const int kind = CurrentKind();
  m_folder.Relist();
  // The working image, its undo steps and what it shows stay while its file is listed (a
  // save or an extraction only adds files beside it); once the file is gone, so is it.
  const auto kept =
      std::find(m_folder.m_arrDiskNames.begin(), m_folder.m_arrDiskNames.end(), selected);
  // An empty name means nothing was selected, and that also ends in DropWorkingImage.
  if (!selected.empty() && kept != m_folder.m_arrDiskNames.end()) {
    m_nCurrent = static_cast<int>(kept - m_folder.m_arrDiskNames.begin());
    m_folder.m_arrKinds[static_cast<std::size_t>(m_nCurrent)] = kind;
  } else {
    DropWorkingImage();
  }
  m_ui.StartThumbnailBuilder();
  ShowFolderStatistics();
  if (!status.empty()) m_ui.SetStatusText(status);
}

bool CLumicraftDoc::IsInCurrentFolder(const std::string& path) const {
  if (m_folder.m_strFolder.empty()) return false;
  std::error_code ec;
  // Parent folders are compared by file identity, so two spellings of the same folder match; on an
  // error, such as a missing path, the result is false.
  return fs::equivalent(fs::u8path(path).parent_path(), fs::u8path(m_folder.m_strFolder), ec);
}

void CLumicraftDoc::ShowFolderStatistics() {
  // An empty folder hides the info panel and writes no status text.
  if (m_folder.m_nFileCount == 0) {
    m_ui.ShowFolderInfo({}, false);
    return;
  }
  const std::string text =
      FolderStatisticsText(m_folder.m_nFileCount, m_folder.m_nImageCount, m_folder.m_nCryCount);
  // With images listed the statistics go to the status line; with files but no images they fill
  // the info panel instead.
  if (m_folder.m_nImageCount != 0) {
    m_ui.SetStatusText(text);
    m_ui.ShowFolderInfo({}, false);
  } else {
    m_ui.ShowFolderInfo(text, true);
  }
}

std::string CLumicraftDoc::ImagePath(int index) const {
  // Any unlisted index, -1 included, gives an empty path.
  if (!m_folder.IsListed(index)) return {};
  return JoinPath(m_folder.m_strFolder, m_folder.m_arrDiskNames[static_cast<std::size_t>(index)]);
}

void CLumicraftDoc::SetImageKind(int index, int kind) {
  // An index outside the kinds list is ignored.
  if (index >= 0 && static_cast<std::size_t>(index) < m_folder.m_arrKinds.size())
    m_folder.m_arrKinds[static_cast<std::size_t>(index)] = kind;
}

bool CLumicraftDoc::MayReplaceWorkingImage() {
  if (IsBusy()) return false;
  // There is nothing to lose without an image or without changes, so no question is asked.
  if (!m_bModified || !m_pImage) return true;
  switch (m_ui.AskYesNoCancel("The image has unsaved changes. Save them as PNG?", "Veilmark",
                              MessageIcon::Question)) {
    case YesNoCancel::kYes:
      return SaveImageAs("png");  // a failed save keeps the image
    case YesNoCancel::kNo:
      return true;
    case YesNoCancel::kCancel:
      break;
  }
  // Cancel falls out of the switch and keeps the image.
  return false;
}

bool CLumicraftDoc::OnThumbnailSelected(int index) {
  // A click on the image already shown is accepted without asking.
  if (index == m_nCurrent) return true;
  if (!MayReplaceWorkingImage()) return false;
  // An unlisted index or a file gone from disk returns true but selects nothing.
  if (!m_folder.IsListed(index)) return true;
  const std::string path = ImagePath(index);
  std::error_code ec;
  if (!fs::exists(fs::u8path(path), ec)) return true;
  std::string name, message;
  const int kind = m_folder.m_arrKinds[static_cast<std::size_t>(index)];
  // Kinds above KIND_PLAIN carry a payload, so the carrier is decoded and read before selecting;
  // any such kind other than the two named is only detected (detectOnly true).
  if (kind > KIND_PLAIN) {
    const image::ArgbImage carrier = image::DecodeImageFile(fs::u8path(path));
    if (kind == KIND_HIDDEN_IMAGE) {
      // Not written out: the carrier is shown instead.
      if (ReadHiddenPayload(carrier, false, DEST_CURRENT_DIR, name, message) == KIND_PLAIN)
        name.clear();
    }
    else if (kind == KIND_HIDDEN_MESSAGE)
      ReadHiddenPayload(carrier, false, DEST_MESSAGE, name, message);
    else
      ReadHiddenPayload(carrier, true, DEST_MESSAGE, name, message);
  }
  SelectImage(index, name, message);
  return true;
}

void CLumicraftDoc::SelectImage(int index, const std::string& hiddenName,
                                const std::string& hiddenMessage) {
  // While an image operation runs, its worker owns the image and the undo slots are its.
  if (index == m_nCurrent || IsBusy()) return;
  // m_nCurrent is set before the validity check, so an unlisted index leaves the document with no
  // image and no valid selection.
  m_nCurrent = index;
  m_pImage.reset();
  m_bModified = false;
  ClearUndo();
  if (!HasValidSelection()) return;

  const int kind = CurrentKind();
  // A hidden image is shown from its extracted copy in the private temp folder rather than from
  // the carrier.
  const bool showHidden = !hiddenName.empty() && kind == KIND_HIDDEN_IMAGE;
  const std::string file =
      showHidden ? JoinPath(PrivateTempFolder(), hiddenName) : ImagePath(index);
  // The previous carrier's hidden image may have had this one's name: it was just replaced by it.
  if (m_strTempImagePath != file) RemoveTempImage();
  // Remembered so the next selection, ReleaseWorkingImage or the destructor removes it.
  if (showHidden) m_strTempImagePath = file;

  // Hidden names and messages come from the image: shown, they may break lines but never
  // carry controls or reorder the text around them.
  if (!hiddenMessage.empty())
    m_ui.ShowMessagePanel("Secret message:", VisibleText(hiddenMessage, true), true, true);
  else
    m_ui.ShowMessagePanel({}, {}, false, false);

  m_pImage = std::make_unique<image::ArgbImage>(image::DecodeImageFile(fs::u8path(file)));
  m_ui.RefreshPreview();
  // A freshly loaded image has had nothing hidden in it yet, so lossy saves and hides are allowed
  // again.
  m_bPayloadJustEmbedded = false;

  const std::string shownName = VisibleText(hiddenName);
  if (!hiddenName.empty() && kind == KIND_HIDDEN_IMAGE) {
    m_ui.SetStatusText(Format("%s (hidden image)", shownName.c_str()));
  } else if (!hiddenName.empty()) {
    const std::string text = Format("%s (hidden file) Use File/Extract", shownName.c_str());
    m_ui.SetStatusText(text);
    // A hidden message already fills the panel, so the extract hint goes there only for the other
    // kinds.
    if (kind != KIND_HIDDEN_MESSAGE) m_ui.ShowMessagePanel(text, {}, true, false);
  } else {
    // With nothing hidden, the status line shows how much the image can carry, from its width and
    // height.
    m_ui.SetStatusText(CapacityText(m_pImage->Width(), m_pImage->Height()));
  }
}

void CLumicraftDoc::RemoveTempImage() {
  if (m_strTempImagePath.empty()) return;
  const fs::path path = fs::u8path(m_strTempImagePath);
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  { std::ofstream truncate(path, std::ios::binary | std::ios::trunc); }
  fs::remove(path, ec);
  m_strTempImagePath.clear();
}

const std::string& CLumicraftDoc::PrivateTempFolder() {
  // Made once and cached; a failed attempt is not cached, so the next call tries again and warns
  // again.
  if (!m_strPrivateTemp.empty()) return m_strPrivateTemp;
  m_strPrivateTemp = MakePrivateTempFolder();
  if (m_strPrivateTemp.empty()) {
    std::error_code ec;
    m_ui.ShowMessage(Format("Veilmark could not create a private folder for temporary files in "
                            "%s.\n\nThe disk may be full or the folder read-only.",
                            fs::temp_directory_path(ec).u8string().c_str()),
                     "Temporary folder", MessageIcon::Error);
  }
  return m_strPrivateTemp;
}

bool CLumicraftDoc::HasValidSelection() const { return m_folder.IsListed(m_nCurrent); }

int CLumicraftDoc::CurrentKind() const {
  // No selection counts as KIND_PLAIN, which keeps image operations and hides enabled for an image
  // not taken from the list.
  return HasValidSelection() ? m_folder.m_arrKinds[static_cast<std::size_t>(m_nCurrent)]
                             : KIND_PLAIN;
}

// --- Undo ----------------------------------------------------------------------------------

void CLumicraftDoc::PushUndo() {
  if (IsBusy()) return;
  // Commits a clone of the image as it is before the change; with no image a null step is
  // committed.
  m_undo.Commit(m_pImage ? std::make_unique<image::ArgbImage>(m_pImage->Clone()) : nullptr);
}

void CLumicraftDoc::ClearUndo() { m_undo.Clear(); }

void CLumicraftDoc::OnEditUndo() {
  // Undo swaps the stored step into m_pImage and returns false when there is nothing to undo,
  // leaving everything untouched.
  if (IsBusy() || !m_undo.Undo(m_pImage)) return;
  m_ui.RefreshPreview();
  m_bPayloadJustEmbedded = false;
  // Undo back to the loaded state still counts as a change: asking once too often is cheap.
  m_bModified = true;
}

void CLumicraftDoc::OnEditRedo() {
  if (IsBusy() || !m_undo.Redo(m_pImage)) return;
  m_ui.RefreshPreview();
  m_bPayloadJustEmbedded = false;
  m_bModified = true;
}

// The ampersand marks the access key; the number is the current undo position.
std::string CLumicraftDoc::UndoMenuText() const { return Format("&Undo (%d)", m_undo.Position()); }

// --- Commands ------------------------------------------------------------------------------

bool CLumicraftDoc::IsCommandEnabled(int id) const {
  const bool image = m_pImage != nullptr;
  const bool idle = !IsBusy();
  const bool listed = !m_folder.m_arrKinds.empty();
  const int kind = CurrentKind();
  // Image operations need an idle document with an image that carries no payload, so a carrier's
  // hidden data is never altered by them.
  if (IsImageOperation(id)) return image && idle && kind <= KIND_PLAIN;
  switch (id) {
    case ID_EDIT_UNDO:
      return image && idle && m_undo.CanUndo();
    case ID_EDIT_REDO:
      return image && idle && m_undo.CanRedo();
    case ID_APP_EXIT:
      return idle;
    case ID_FOLDER_SAMPLES:
      return idle;
    case ID_FOLDER_REFRESH:
    case ID_ENCRYPT_FOLDER:
    case ID_DECRYPT_FOLDER:
      return !m_folder.m_strFolder.empty() && idle;
    case ID_HIDE_UNSELECT_FILE:
      // Unselecting only needs a chosen file, so it stays enabled even while busy.
      return !m_hide.m_strFileToHide.empty();
    case ID_FILE_EXTRACT_HIDDEN:
      return image && idle && listed && kind != KIND_PLAIN;
    case ID_HIDE_FILE:
      // m_bPayloadJustEmbedded blocks a second hide until the image changes, as it also blocks
      // JPEG and GIF saves below.
      return image && idle && listed && !m_hide.m_strFileToHide.empty() &&
             !m_bPayloadJustEmbedded && kind <= KIND_PLAIN;
    case ID_HIDE_MESSAGE:
      return image && idle && listed && !m_hide.m_strMessageToHide.empty() &&
             !m_bPayloadJustEmbedded && kind <= KIND_PLAIN;
    case ID_HIDE_ANALYSE:
    case ID_FILE_SAVE_PNG:
    case ID_FILE_SAVE_BMP:
    case ID_FILE_SAVE_TIFF:
      return image && idle;
    case ID_FILE_SAVE_JPG:
    case ID_FILE_SAVE_GIF:
      return image && idle && !m_bPayloadJustEmbedded;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
      return image && idle;
    default:
      // Commands without a rule, including ids the document does not know, are enabled.
      return true;
  }
}

bool CLumicraftDoc::OnCommand(int id) {
  // A disabled command never runs, whatever route it came by (accelerator, toolbar, tests).
  if (!IsCommandEnabled(id)) return true;
  if (IsImageOperation(id)) {
    OnImageOperationCommand(id);
    return true;
  }
  switch (id) {
    case ID_FILE_EXTRACT_HIDDEN:
      OnExtractHiddenFile();
      break;
    case ID_FILE_SAVE_PNG:
      SaveAndRefresh("png");
      break;
    case ID_FILE_SAVE_BMP:
      SaveAndRefresh("bmp");
      break;
    case ID_FILE_SAVE_TIFF:
      SaveAndRefresh("tiff");
      break;
    case ID_FILE_SAVE_JPG:
      SaveAndRefresh("jpg");
      break;
    case ID_FILE_SAVE_GIF:
      SaveAndRefresh("gif");
      break;
    case ID_HIDE_SELECT_FILE:
      OnSelectFileToHide();
      break;
    case ID_HIDE_UNSELECT_FILE:
      OnUnselectFileToHide();
      break;
    case ID_HIDE_FILE:
      OnHideFile();
      break;
    case ID_HIDE_ENTER_MESSAGE:
      OnEnterMessageToHide();
      break;
    case ID_HIDE_MESSAGE:
      OnHideMessage();
      break;
    case ID_HIDE_ANALYSE:
      OnAnalyseImage();
      break;
    case ID_ENCRYPT_FILE:
      OnEncryptFile();
      break;
    case ID_DECRYPT_FILE:
      OnDecryptFile();
      break;
    case ID_ENCRYPT_FOLDER:
      OnEncryptFolder();
      break;
    case ID_DECRYPT_FOLDER:
      OnDecryptFolder();
      break;
    case ID_ENCRYPT_MESSAGE:
      OnEncryptDecryptMessage();
      break;
    case ID_SETTINGS_PASSWORDS:
      OnSettingsPasswords();
      break;
    case ID_EDIT_UNDO:
      OnEditUndo();
      break;
    case ID_EDIT_REDO:
      OnEditRedo();
      break;
    case ID_FOLDER_REFRESH:
      OnViewRefreshFolder();
      break;
    case ID_FOLDER_SAMPLES:
      OnViewSamplesFolder();
      break;
    case ID_FOLDER_OPEN_IN_BROWSER:
      OnOpenFolder();
      break;
    case ID_HELP_FRAME_COLORS:
      OnHelpFrameColors();
      break;
    case ID_HELP_WEB_SITE:
      OnHelpWebSite();
      break;
    case ID_HELP_DISCLAIMER:
      OnHelpDisclaimer();
      break;
    case ID_HELP_ABOUT:
      OnHelpAbout();
      break;
    default:
      // Only ids with no case here return false.
      return false;
  }
  return true;
}

}  // namespace veilmark
