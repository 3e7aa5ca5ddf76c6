// The program's own document behind the real main window, as the application object wires
// them: the first start on the Samples folder, what each kind of thumbnail shows, hiding a
// file and saving the carrier, and the commands while an image operation runs.
#include "app/app.h"
#include "app/app_document.h"
#include "app/folders_window.h"
#include "app/main_frame.h"
#include "app/menus.h"
#include "app/overlay_label.h"
#include "app/preview_window.h"
#include "app/view.h"
#include "app/wx_document_ui.h"
#include "core/document/command_ids.h"
#include "core/document/settings.h"
#include "core/image/argb_image.h"
#include "core/image/imaging.h"
#include "core/stego/analysis.h"
#include "dialogs/analysis_dlg.h"
#include "gui_test_util.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace veilmark::app {
namespace {

namespace fs = std::filesystem;
using namespace image;  // command ids
using test::PumpUntil;

// VEILMARK_APP_DIR is the program's folder given at build time; SetUp copies its Samples for each
// test.
const fs::path kAppDir = fs::u8path(VEILMARK_APP_DIR);

// The real windows, with the modal boxes and the file dialog answered by the test.
class ScriptedUi : public WxDocumentUi {
 public:
  // windowExisted gains an entry only here, while AskYesNo and AskYesNoCancel add to messages
  // alone, so the two vectors can differ in length.
  void ShowMessage(const std::string& text, const std::string&, MessageIcon) override {
    messages.push_back(text);
    windowExisted.push_back(windowExists && windowExists());
  }
  // Every yes/no question is recorded and answered with answerYes, which stays false unless a test
  // sets it.
  bool AskYesNo(const std::string& text, const std::string&, MessageIcon) override {
    messages.push_back(text);
    return answerYes;
  }
  // Returns the preset pick without showing a dialog; left empty, that empty optional is what the
  // caller receives.
  std::optional<std::string> PickFile(FileDialogMode, const std::string&,
                                      const std::string&) override {
    return pick;
  }
  // unsavedAnswer defaults to kNo, so a question about unsaved work lets the action go on unless a
  // test picks Cancel or Yes.
  YesNoCancel AskYesNoCancel(const std::string& text, const std::string&, MessageIcon) override {
    messages.push_back(text);
    return unsavedAnswer;
  }

  std::vector<std::string> messages;
  std::vector<bool> windowExisted;
  std::function<bool()> windowExists;
  std::optional<std::string> pick;
  bool answerYes = false;
  YesNoCancel unsavedAnswer = YesNoCancel::kNo;
};

// Takes the analysis dialog's verdict and plot size instead of showing it.
class ExpectAnalysis : public wxExpectModalBase<CAnalysisDlg, ExpectAnalysis> {
 public:
  // Both pointers must stay valid until the wxTEST_DIALOG call returns, since OnInvoked writes
  // through them while the dialog is shown modally.
  ExpectAnalysis(wxString* verdict, wxSize* plot) : verdict_(verdict), plot_(plot) {}

 protected:
  // Copies the verdict label and the plot's minimum size out, then ends the modal dialog with
  // wxID_OK as if confirmed.
  int OnInvoked(CAnalysisDlg* dialog) const override {
    *verdict_ = dialog->VerdictCtrl()->GetLabel();
    *plot_ = dialog->Plot()->GetMinSize();
    return wxID_OK;
  }

 private:
  wxString* verdict_;
  wxSize* plot_;
};

// Builds the document and main frame over a scratch copy of the Samples and an in-memory settings
// store, with every modal answer scripted by ScriptedUi.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The empty "root" folder is the tree's only root when Start is given none.
    fs::create_directories(base / "root");
    // A copy, so that nothing a test writes lands in the program's own Samples.
    fs::copy(kAppDir / "Samples", base / "Samples");
    // Lets ScriptedUi record whether a message came before the main frame; frame stays null until
    // Start creates it.
    ui.windowExists = [this] { return frame != nullptr; };
  }
  // The frame is closed by force and idle processing runs before the UI is detached and the
  // document freed, since the frame was built on the document.
  void TearDown() override {
    if (frame) {
      frame->Close(true);
      wxTheApp->ProcessIdle();
    }
    ui.Attach(nullptr);
    doc.reset();
  }

  // Builds what CLumicraftApp::OnInit builds and waits for the thumbnails.
  void Start(const std::vector<std::string>& roots = {}) {
    // The document gets the UI and the settings before any frame exists, so a message it shows
    // while being created is recorded with windowExisted false.
    doc = CreateDocument(ui, settings, (base / "Samples").u8string());
    frame = new CMainFrame(*doc, settings);
    ui.Attach(frame);
    // Without roots, the tree starts from base/root alone.
    frame->InitialUpdate(roots.empty() ? std::vector<std::string>{(base / "root").u8string()}
                                       : roots);
    frame->ShowFirstTime();
    // The thumbnails are built in the background; the 30-second limit fails the test instead of
    // hanging if the build never ends.
    ASSERT_TRUE(PumpUntil([&] { return !frame->View()->IsBuilding(); }, 30000));
  }
  // A caption that is not listed records a failure and returns -1, so the test goes on to its
  // other checks.
  int IndexOf(const wxString& caption) const {
    for (int i = 0; i < frame->View()->GetItemCount(); ++i)
      if (frame->View()->GetItemText(i) == caption) return i;
    ADD_FAILURE() << "no thumbnail " << caption;
    return -1;
  }
  wxString Status() const { return frame->GetStatusBar()->GetStatusText(); }
  // A left click on thumbnail `index`, as the mouse delivers it.
  void Click(int index) {
    CLumicraftView* view = frame->View();
    wxMouseEvent event(wxEVT_LEFT_DOWN);
    event.SetPosition(view->CalcScrolledPosition(view->ItemRect(index).GetPosition()) +
                      wxPoint(20, 20));
    view->ProcessWindowEvent(event);
  }
  // A click on the folder `path` in the folders window (filled there already).
  void ClickFolder(const fs::path& path) {
    // FindFilled looks only among items already filled into the tree, so the folder must already
    // have been shown there.
    CFoldersTreeCtrl* tree = frame->View()->m_pFoldersDlg->Tree();
    const wxTreeItemId item = tree->FindFilled(path.u8string());
    ASSERT_TRUE(item.IsOk()) << path;
    tree->SelectItem(item);
    // A refused folder's highlight may go back only after the tree's notice (Windows).
    wxTheApp->ProcessPendingEvents();
  }
  // Reads the tree's selected folder as a path, so a test can check that a refused click left the
  // selection where it was.
  std::string SelectedFolder() const {
    CFoldersTreeCtrl* tree = frame->View()->m_pFoldersDlg->Tree();
    return tree->PathOf(tree->GetSelection());
  }
  // Sends the command to the frame as a menu choice would, after mapping the program's id to its
  // wx id.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, ToWxId(id));
    frame->ProcessWindowEvent(event);
  }
  // The handlers fill in the returned event. The object argument lets the Undo label be read with
  // the Edit menu as the event's object, as the tests do.
  wxUpdateUIEvent UpdateUI(int id, wxObject* object = nullptr) {
    wxUpdateUIEvent event(ToWxId(id));
    event.SetEventObject(object);
    frame->ProcessWindowEvent(event);
    return event;
  }

  // Short: the file to hide must have a path of at most 64 bytes.
  testutil::ScratchFolder scratch{"vmapp"};
  // base is initialised from scratch, which is declared just above it; members are initialised in
  // declaration order, so scratch must stay first.
  const fs::path base = scratch.path();
  MemorySettingsStore settings;
  ScriptedUi ui;
  std::unique_ptr<AppDocument> doc;
  // Once created, the frame is owned by wxWidgets. TearDown closes it unless a test has already
  // closed it and set this back to null.
  CMainFrame* frame = nullptr;
};

// For a prefix/bin executable, share/veilmark/Samples under the prefix is returned while it
// exists; once removed, the answer falls back to a Samples folder beside the executable, even
// though none was created there.
TEST_F(AppTest, SamplesLieBesideTheProgramOrInTheDataFolder) {
  // The folder comes back with the system's separators.
  const auto native = [](fs::path path) { return path.make_preferred().u8string(); };
  EXPECT_EQ(FindSamplesFolder(wxString::FromUTF8((kAppDir / "veilmark").u8string())),
            native(kAppDir / "Samples"));
  const fs::path prefix = base / "usr";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "veilmark" / "Samples");
  EXPECT_EQ(FindSamplesFolder(wxString::FromUTF8((prefix / "bin" / "veilmark").u8string())),
            native(prefix / "share" / "veilmark" / "Samples"));
  fs::remove_all(prefix / "share");
  EXPECT_EQ(FindSamplesFolder(wxString::FromUTF8((prefix / "bin" / "veilmark").u8string())),
            native(prefix / "bin" / "Samples"));
}

// With empty settings this is a first start: the disclaimer comes before any window, then the
// Samples folder opens with a default password in slot 1.
TEST_F(AppTest, FirstStartShowsTheDisclaimerThenTheSamplesWithEveryKind) {
  Start();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].rfind("DISCLAIMER", 0), 0u);
  EXPECT_FALSE(ui.windowExisted[0]) << "the disclaimer comes before any window";
  EXPECT_EQ(doc->Folder(), (base / "Samples").u8string());
  EXPECT_EQ(settings.GetString("PasswordCry01"), "quintus4072");

  CLumicraftView* view = frame->View();
  // The copied Samples hold seven images, and three of them are flagged as carrying hidden data.
  EXPECT_EQ(view->GetItemCount(), 7);
  EXPECT_EQ(view->FlaggedCount(), 3);
  EXPECT_EQ(view->GetBackgroundColour(), kListYellow);
  EXPECT_FALSE(view->LoadingLabel()->IsShown());
  EXPECT_EQ(Status(), "Files: 7 (Images: 7  Encrypted: 0)");

  // Selecting each kind: the status line and the preview's panel tell what it hides.
  CPreviewDlg* preview = view->m_pPreviewDlg;
  // A hidden message fills the preview's text box and shows its caption.
  view->Select(IndexOf("sunset_beach_steg.png"));  // a message
  EXPECT_TRUE(Status().EndsWith("(hidden file) Use File/Extract")) << Status();
  EXPECT_TRUE(preview->CaptionCtrl()->IsShown());
  EXPECT_EQ(preview->CaptionCtrl()->GetLabel(), "Secret message:");
  ASSERT_TRUE(preview->MessageCtrl()->IsShown());
  EXPECT_TRUE(preview->MessageCtrl()->GetValue().Contains("hidden in the pixels of the sunset"));

  // For a hidden picture, WorkingImage holds the picture from the payload, so its size differs
  // from the carrier selected next.
  view->Select(IndexOf("green_hills_steg.png"));  // a picture, shown instead of its carrier
  EXPECT_EQ(Status(), "flower.png (hidden image)");
  EXPECT_FALSE(preview->CaptionCtrl()->IsShown());
  EXPECT_FALSE(preview->MessageCtrl()->IsShown());
  const std::optional<wxImage> flower = doc->WorkingImage();
  ASSERT_TRUE(flower.has_value());
  EXPECT_TRUE(preview->HasImage());

  view->Select(IndexOf("lighthouse_steg.png"));  // another file
  EXPECT_EQ(Status(), "pancakes.md (hidden file) Use File/Extract");
  EXPECT_TRUE(preview->CaptionCtrl()->IsShown());
  EXPECT_EQ(preview->CaptionCtrl()->GetLabel(), "pancakes.md (hidden file) Use File/Extract");
  EXPECT_FALSE(preview->MessageCtrl()->IsShown());
  const std::optional<wxImage> carrier = doc->WorkingImage();
  ASSERT_TRUE(carrier.has_value());
  EXPECT_NE(carrier->GetSize(), flower->GetSize());

  // A plain picture shows its storage capacity and hides both the caption and the message panes.
  view->Select(IndexOf("mosaic.png"));  // nothing hidden
  EXPECT_TRUE(Status().Contains(" Storage capacity: ")) << Status();
  EXPECT_FALSE(preview->CaptionCtrl()->IsShown());
  EXPECT_FALSE(preview->MessageCtrl()->IsShown());
}

// Presetting VeilmarkData to 0, two password slots and the start folder makes the start show no
// message at all, as the next check confirms.
TEST_F(AppTest, HidingAFileThenSavingAndRefreshingFramesTheCarrier) {
  settings.WriteInt("VeilmarkData", 0);
  settings.WriteString("PasswordCry01", "linden-harbour-2291");
  settings.WriteString("PasswordCry02", "quintus4072");
  settings.WriteString("FolderSelected", (base / "Samples").u8string());
  Start();
  EXPECT_TRUE(ui.messages.empty());
  const fs::path secret = base / "plans.pdf";
  std::ofstream(secret, std::ios::binary) << "the plans, in full";

  frame->View()->Select(IndexOf("mosaic.png"));
  ui.pick = secret.u8string();
  // The file comes through the scripted dialog; hiding must then be enabled and ends in exactly
  // one confirmation message.
  Command(ID_HIDE_SELECT_FILE);
  EXPECT_EQ(Status(), "File to hide selected successfully");
  ASSERT_TRUE(UpdateUI(ID_HIDE_FILE).GetEnabled());
  Command(ID_HIDE_FILE);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].rfind(">>>> Steganography image generated <<<<", 0), 0u) << ui.messages[0];
  wxMenu* edit = frame->GetMenuBar()->FindItem(ToWxId(ID_EDIT_UNDO))->GetMenu();
  // The Undo label counts the steps that can be undone: one after hiding.
  EXPECT_EQ(UpdateUI(ID_EDIT_UNDO, edit).GetText(), "&Undo (1)");
  EXPECT_FALSE(UpdateUI(ID_FILE_SAVE_JPG).GetEnabled()) << "a lossy format would lose it";

  // The carrier is saved under the original's name with a _steg suffix, in the same folder.
  Command(ID_FILE_SAVE_PNG);
  EXPECT_EQ(Status(), "Image file saved: mosaic_steg.png");
  ASSERT_TRUE(fs::exists(base / "Samples" / "mosaic_steg.png"));

  // The refresh rebuilds the thumbnails in the background; the new carrier raises the flagged
  // count from 3 to 4.
  Command(ID_FOLDER_REFRESH);
  ASSERT_TRUE(PumpUntil([&] { return !frame->View()->IsBuilding(); }, 30000));
  EXPECT_EQ(frame->View()->FlaggedCount(), 4);
  frame->View()->Select(IndexOf("mosaic_steg.png"));
  EXPECT_EQ(Status(), "plans.pdf (hidden file) Use File/Extract");
}

// Analyse must be in the toolbar and in the second menu, disabled until an image is shown, and
// open a dialog that ExpectAnalysis answers.
TEST_F(AppTest, AnalyseImageNeedsAnImageAndShowsTheVerdict) {
  settings.WriteInt("VeilmarkData", 0);
  settings.WriteString("FolderSelected", (base / "Samples").u8string());
  Start();
  EXPECT_NE(frame->GetToolBar()->FindById(ToWxId(ID_HIDE_ANALYSE)), nullptr);
  wxMenuItem* item = frame->GetMenuBar()->FindItem(ToWxId(ID_HIDE_ANALYSE));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetMenu(), frame->GetMenuBar()->GetMenu(1)) << "in the Hide menu";
  EXPECT_EQ(item->GetItemLabelText(), "Analyse image");
  EXPECT_FALSE(UpdateUI(ID_HIDE_ANALYSE).GetEnabled()) << "nothing shown yet";

  frame->View()->Select(IndexOf("mosaic.png"));
  ASSERT_TRUE(UpdateUI(ID_HIDE_ANALYSE).GetEnabled());
  wxString verdict;
  wxSize plot;
  // wxTEST_DIALOG fails the test unless the command shows a CAnalysisDlg modally.
  wxTEST_DIALOG(Command(ID_HIDE_ANALYSE), ExpectAnalysis(&verdict, &plot));
  // Either verdict is accepted for this sample; the label is lowercased before it is compared with
  // VerdictText.
  EXPECT_TRUE(verdict.Lower() == stego::VerdictText(stego::Verdict::kLooksClean) ||
              verdict.Lower() == stego::VerdictText(stego::Verdict::kLikelyCarriesData))
      << verdict;
  EXPECT_GT(plot.x, 0);
  // The streamed text is built only when the expectation fails, that is when the list is
  // non-empty, so front() is valid there.
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

TEST_F(AppTest, SavesNeverReplaceAFileOrDropAPayloadUnasked) {
  settings.WriteInt("VeilmarkData", 0);
  settings.WriteString("PasswordCry01", "linden-harbour-2291");
  settings.WriteString("PasswordCry02", "quintus4072");
  settings.WriteString("FolderSelected", (base / "Samples").u8string());
  // answerYes stays false, so each save question in this test is refused.
  Start();
  // A file already at the name the converted PNG would take makes the save ask before replacing
  // it.
  const fs::path taken = base / "Samples" / "mosaic_conv.png";
  std::ofstream(taken, std::ios::binary) << "the user's own file";
  frame->View()->Select(IndexOf("mosaic.png"));
  const wxString status = Status();
  Command(ID_FILE_SAVE_PNG);  // the question is answered No
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0],
            "The file mosaic_conv.png already exists in the folder.\n\nDo you want to replace it?");
  EXPECT_EQ(Status(), status);
  std::string kept;
  std::getline(std::ifstream(taken, std::ios::binary), kept);
  EXPECT_EQ(kept, "the user's own file");

  // JPEG saving of a carrier is enabled but asks first, because the hidden data would be lost;
  // refused, no file is written.
  frame->View()->Select(IndexOf("lighthouse_steg.png"));
  ASSERT_TRUE(UpdateUI(ID_FILE_SAVE_JPG).GetEnabled());
  Command(ID_FILE_SAVE_JPG);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1],
            "This image carries hidden data. Saving it as JPEG will destroy it.\n\nSave anyway?");
  EXPECT_FALSE(fs::exists(base / "Samples" / "lighthouse_steg_conv.jpg"));
}

// The rotation runs on a worker. While it runs, the commands listed below that edit, save,
// refresh, exit or print are disabled, but file encryption stays enabled.
TEST_F(AppTest, ImageCommandsAndExitWaitForARunningImageOperation) {
  settings.WriteInt("VeilmarkData", 0);
  settings.WriteString("FolderSelected", (base / "Samples").u8string());
  Start();
  frame->View()->Select(IndexOf("desert_dunes.bmp"));
  const wxSize before = doc->WorkingImage()->GetSize();
  Command(ID_EDIT_ROTATE_RIGHT);
  // Busy until the worker's result has been taken on the user-interface thread.
  ASSERT_TRUE(doc->IsBusy());
  for (int id : {ID_EDIT_NEGATIVE, ID_EDIT_UNDO, ID_FILE_SAVE_PNG, ID_FOLDER_REFRESH, ID_APP_EXIT,
                 ID_FILE_PRINT})
    EXPECT_FALSE(UpdateUI(id).GetEnabled()) << id;
  EXPECT_TRUE(UpdateUI(ID_ENCRYPT_FILE).GetEnabled());
  // A close without force is refused while the operation runs, so the frame is not queued for
  // deletion.
  frame->Close();
  EXPECT_FALSE(wxPendingDelete.Member(frame)) << "closing waits for the operation";

  ASSERT_TRUE(PumpUntil([&] { return !doc->IsBusy(); }));
  // A right rotation swaps width and height, for example 300 x 200 becomes 200 x 300.
  EXPECT_EQ(doc->WorkingImage()->GetSize(), wxSize(before.y, before.x));
  for (int id : {ID_EDIT_NEGATIVE, ID_EDIT_UNDO, ID_FILE_SAVE_PNG, ID_APP_EXIT})
    EXPECT_TRUE(UpdateUI(id).GetEnabled()) << id;
  wxMenu* edit = frame->GetMenuBar()->FindItem(ToWxId(ID_EDIT_UNDO))->GetMenu();
  EXPECT_EQ(UpdateUI(ID_EDIT_UNDO, edit).GetText(), "&Undo (1)");
}

// The list, its labels and the folder tree follow what the program itself does to the
// current folder, without a manual Refresh.
TEST_F(AppTest, TheListFollowsOurOwnChangesToTheFolderAndTheTreeShowsIt) {
  settings.WriteInt("VeilmarkData", 0);
  settings.WriteString("PasswordCry01", "linden-harbour-2291");
  settings.WriteString("PasswordCry02", "quintus4072");
  settings.WriteString("FolderSelected", (base / "Samples").u8string());
  // With two roots given, the tree must still select the folder opened at start, not the first
  // root.
  Start({(base / "root").u8string(), base.u8string()});
  CLumicraftView* view = frame->View();
  CFoldersTreeCtrl* tree = view->m_pFoldersDlg->Tree();
  EXPECT_EQ(tree->PathOf(tree->GetSelection()), (base / "Samples").u8string())
      << "the tree shows the folder opened at start, not the first root";

  // A saved copy is listed at once; the picture that was saved stays selected.
  view->Select(IndexOf("mosaic.png"));
  // The BMP copy joins the list at once, taking it from 7 to 8, while mosaic.png stays selected
  // and shown.
  Command(ID_FILE_SAVE_BMP);
  EXPECT_EQ(Status(), "Image file saved: mosaic_conv.bmp");
  EXPECT_EQ(view->GetItemCount(), 8);
  EXPECT_EQ(view->GetSelection(), IndexOf("mosaic.png"));
  EXPECT_TRUE(doc->HasImage());
  ASSERT_TRUE(PumpUntil([&] { return !view->IsBuilding(); }, 30000));

  // The confirmation is answered Yes, so all eight files are encrypted; no thumbnails remain and
  // the folder label shows the counts instead.
  ui.answerYes = true;
  Command(ID_ENCRYPT_FOLDER);
  EXPECT_EQ(view->GetItemCount(), 0) << "no plain file is listed any more";
  EXPECT_FALSE(doc->HasImage());
  EXPECT_TRUE(view->FolderInfoLabel()->IsShown());
  EXPECT_EQ(view->FolderInfoLabel()->Text(), "Files: 8 (Images: 0  Encrypted: 8)");
  EXPECT_EQ(Status(), "8 files successfully encrypted. Password: slot 1");

  // Decrypting brings all eight entries back and hides the label; after the rebuild the flagged
  // count is 3 again.
  Command(ID_DECRYPT_FOLDER);
  EXPECT_EQ(view->GetItemCount(), 8);
  EXPECT_FALSE(view->FolderInfoLabel()->IsShown());
  // The Samples are drawn anew on each build, so a genuine one-byte padding may add the
  // "only possibly" note.
  EXPECT_EQ(Status().rfind("8 files successfully decrypted", 0), 0u) << Status();
  ASSERT_TRUE(PumpUntil([&] { return !view->IsBuilding(); }, 30000));
  EXPECT_EQ(view->FlaggedCount(), 3);
  EXPECT_EQ(tree->PathOf(tree->GetSelection()), (base / "Samples").u8string());
}

// The full question asked before unsaved work is left; the tests compare messages against it word
// for word.
constexpr char kUnsavedQuestion[] = "The image has unsaved changes. Save them as PNG?";

// A 3000 x 2000 image keeps the grayscale operation running while the clicks and commands below
// arrive.
TEST_F(AppTest, ClicksWaitForAnOperationOnALargeImage) {
  settings.WriteInt("VeilmarkData", 0);
  settings.WriteString("FolderSelected", (base / "Samples").u8string());
  fs::create_directories(base / "root" / "other");
  {
    // Red follows x mod 256 and blue follows y mod 256, with green at 0, so most pixels have
    // unequal channels until grayscale evens them out.
    image::ArgbImage large(3000, 2000);
    for (int y = 0; y < large.Height(); ++y)
      for (int x = 0; x < large.Width(); ++x)
        large.SetPixel(x, y,
                       0xFF000000u | static_cast<std::uint32_t>(x % 256) << 16 |
                           static_cast<std::uint32_t>(y % 256));
    ASSERT_TRUE(image::SaveImage(large, base / "Samples" / "zz_large.png", "image/png"));
  }
  Start();
  CLumicraftView* view = frame->View();
  const int large = IndexOf("zz_large.png");
  const int other = IndexOf("mosaic.png");
  Click(large);
  ASSERT_EQ(view->GetSelection(), large);
  ASSERT_EQ(doc->WorkingImage()->GetSize(), wxSize(3000, 2000));
  const std::string folder = doc->Folder();
  const std::string treeFolder = SelectedFolder();

  Command(ID_EDIT_GRAYSCALE);
  ASSERT_TRUE(doc->IsBusy());
  // Until the worker hands the image back, nothing may replace it.
  Click(other);
  EXPECT_EQ(view->GetSelection(), large);
  ClickFolder(base / "root" / "other");
  EXPECT_EQ(SelectedFolder(), treeFolder) << "the tree stays on the folder shown";
  Command(ID_FOLDER_SAMPLES);
  Command(ID_FOLDER_REFRESH);
  EXPECT_EQ(doc->Folder(), folder);
  Command(ID_APP_EXIT);
  frame->Close();
  EXPECT_FALSE(wxPendingDelete.Member(frame));
  EXPECT_TRUE(ui.messages.empty());

  // Before the edit, the pixel at (200, 100) had red 200, green 0 and blue 100; after it, its
  // three channels must be equal.
  ASSERT_TRUE(PumpUntil([&] { return !doc->IsBusy(); }, 30000));
  const wxImage gray = *doc->WorkingImage();
  ASSERT_EQ(gray.GetSize(), wxSize(3000, 2000));
  EXPECT_EQ(gray.GetRed(200, 100), gray.GetGreen(200, 100));
  EXPECT_EQ(gray.GetRed(200, 100), gray.GetBlue(200, 100));
  // Now the grayscale picture is unsaved work: leaving it asks first (answered No here).
  Click(other);
  EXPECT_EQ(view->GetSelection(), other);
  EXPECT_EQ(ui.messages, std::vector<std::string>{kUnsavedQuestion});
}

TEST_F(AppTest, UnsavedChangesAreAskedForBeforeTheyAreDropped) {
  settings.WriteInt("VeilmarkData", 0);
  settings.WriteString("FolderSelected", (base / "Samples").u8string());
  fs::create_directories(base / "root" / "other");
  Start();
  CLumicraftView* view = frame->View();
  const int mosaic = IndexOf("mosaic.png");
  Click(mosaic);
  Command(ID_EDIT_NEGATIVE);
  ASSERT_TRUE(PumpUntil([&] { return !doc->IsBusy(); }));
  const wxImage edited = *doc->WorkingImage();
  const std::string folder = doc->Folder();
  const std::string treeFolder = SelectedFolder();

  // Cancel: the list, the tree and the window stay where they are.
  ui.unsavedAnswer = YesNoCancel::kCancel;
  Click(IndexOf("desert_dunes.bmp"));
  EXPECT_EQ(view->GetSelection(), mosaic);
  ClickFolder(base / "root" / "other");
  EXPECT_EQ(SelectedFolder(), treeFolder);
  EXPECT_EQ(doc->Folder(), folder);
  Command(ID_APP_EXIT);
  EXPECT_FALSE(wxPendingDelete.Member(frame));
  EXPECT_EQ(ui.messages, std::vector<std::string>(3, kUnsavedQuestion));
  const wxImage kept = *doc->WorkingImage();
  ASSERT_EQ(kept.GetSize(), edited.GetSize());
  // Compares 3 bytes per pixel, the RGB data that wxImage keeps apart from alpha.
  EXPECT_TRUE(std::equal(kept.GetData(), kept.GetData() + 3 * kept.GetWidth() * kept.GetHeight(),
                         edited.GetData()));
  EXPECT_FALSE(fs::exists(base / "Samples" / "mosaic_conv.png"));

  // Yes: saved as PNG, then the program ends.
  ui.unsavedAnswer = YesNoCancel::kYes;
  Command(ID_APP_EXIT);
  ASSERT_TRUE(wxPendingDelete.Member(frame));
  EXPECT_TRUE(fs::exists(base / "Samples" / "mosaic_conv.png"));
  wxTheApp->ProcessIdle();
  // Idle processing deletes the frame, so the pointer is cleared to keep TearDown from closing it
  // again.
  frame = nullptr;
}

}  // namespace
}  // namespace veilmark::app
