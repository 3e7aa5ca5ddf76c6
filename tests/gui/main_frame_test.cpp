// The main window over a scripted document: menus and toolbar, routing, enabling, the View
// toggles, the thumbnail view, and window positions kept across a restart.
#include "app/main_frame.h"
#include "app/folders_window.h"
#include "app/menus.h"
#include "app/overlay_label.h"
#include "app/preview_window.h"
#include "app/view.h"
#include "core/document/command_ids.h"
#include "core/document/settings.h"
#include "gui_test_util.h"

#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <memory>

namespace veilmark::app {
namespace {

using namespace image;  // command ids
using test::PumpUntil;

// Each test gets a fresh temporary folder as the tree's root and a frame started over it; `doc`
// and `settings` outlive any single frame, so one test can close and restart the frame and see
// what was kept.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary file's unique name is reused for a directory.
    root = wxFileName::CreateTempFileName("vmgui");
    wxRemoveFile(root);
    wxFileName::Mkdir(root);
    frame = Start();
  }
  void TearDown() override {
    // The close is forced so a refusing document cannot keep the frame alive; this runs before
    // `doc` and `settings` are destroyed.
    if (frame) Close(true);
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
  }

  CMainFrame* Start() {
    // The frame is not owned by the fixture; it is destroyed through Close and wx's delayed
    // deletion.
    auto* f = new CMainFrame(doc, settings);
    f->InitialUpdate({root.utf8_string()});
    return f;
  }
  // Closes the frame the way the user does; true when it was destroyed.
  bool Close(bool force = false) {
    // A frame that accepts the close is queued in wxPendingDelete; if it is not there, the close
    // was vetoed and the frame stays usable.
    frame->Close(force);
    if (!wxPendingDelete.Member(frame)) return false;
    wxTheApp->ProcessIdle();  // destroys the windows
    frame = nullptr;
    return true;
  }
  void Command(int id) {
    // ToWxId maps a document command id to the wx id used by menus and tools, so this event is
    // handled as a menu click would be.
    wxCommandEvent event(wxEVT_MENU, ToWxId(id));
    frame->ProcessWindowEvent(event);
  }
  wxUpdateUIEvent UpdateUI(int id, wxObject* object = nullptr) {
    // Processing fills in enabled, checked and text; the event is returned so the test can read
    // them.
    wxUpdateUIEvent event(ToWxId(id));
    // The event object lets a handler tell a menu's update from a toolbar's, as the Undo check
    // below needs.
    event.SetEventObject(object);
    frame->ProcessWindowEvent(event);
    return event;
  }

  wxString root;
  // A folder under `root`, "/" between names, with the system's separators as the tree shows it.
  wxString Sub(const wxString& relative) const {
    // Example: "Beta/inner" under root becomes root + separator + "Beta" + separator + "inner".
    wxString path = root + "/" + relative;
    path.Replace("/", wxString(wxFILE_SEP_PATH));
    return path;
  }
  test::FakeDocument doc;
  MemorySettingsStore settings;
  CMainFrame* frame = nullptr;
};

TEST_F(FrameTest, EveryDocumentCommandHasAMenuItemAndTheToolbarKeepsItsOrder) {
  EXPECT_EQ(frame->GetTitle(), "Veilmark");
  wxMenuBar* bar = frame->GetMenuBar();
  // Every document command needs a menu item, and each of them must have help text.
  for (int id : {ID_FILE_EXTRACT_HIDDEN,
                 ID_FILE_SAVE_PNG,
                 ID_FILE_SAVE_BMP,
                 ID_FILE_SAVE_TIFF,
                 ID_FILE_SAVE_JPG,
                 ID_FILE_SAVE_GIF,
                 ID_FILE_PRINT,
                 ID_FILE_PRINT_PREVIEW,
                 ID_FILE_PRINT_SETUP,
                 ID_APP_EXIT,
                 ID_HIDE_SELECT_FILE,
                 ID_HIDE_UNSELECT_FILE,
                 ID_HIDE_FILE,
                 ID_HIDE_FILE_DISPLAY,
                 ID_HIDE_ENTER_MESSAGE,
                 ID_HIDE_MESSAGE,
                 ID_HIDE_MESSAGE_DISPLAY,
                 ID_HIDE_ANALYSE,
                 ID_ENCRYPT_FILE,
                 ID_DECRYPT_FILE,
                 ID_ENCRYPT_FOLDER,
                 ID_DECRYPT_FOLDER,
                 ID_ENCRYPT_MESSAGE,
                 ID_SETTINGS_PASSWORDS,
                 ID_EDIT_UNDO,
                 ID_EDIT_REDO,
                 ID_EDIT_MIRROR,
                 ID_EDIT_FLIP,
                 ID_EDIT_ROTATE_RIGHT,
                 ID_EDIT_ROTATE_LEFT,
                 ID_EDIT_GRAYSCALE,
                 ID_EDIT_NEGATIVE,
                 ID_EDIT_GAMMA,
                 ID_EDIT_THRESHOLD,
                 ID_EDIT_LIGHTEN,
                 ID_EDIT_DARKEN,
                 ID_EDIT_CONTRAST,
                 ID_EDIT_SHARPEN,
                 ID_FOLDER_REFRESH,
                 ID_FOLDER_SAMPLES,
                 ID_VIEW_TOOLBAR,
                 ID_VIEW_STATUS_BAR,
                 ID_VIEW_FOLDERS,
                 ID_VIEW_PREVIEW,
                 ID_HELP_FRAME_COLORS,
                 ID_HELP_WEB_SITE,
                 ID_HELP_DISCLAIMER,
                 ID_HELP_ABOUT}) {
    wxMenuItem* item = bar->FindItem(ToWxId(id));
    ASSERT_NE(item, nullptr) << id;
    EXPECT_FALSE(item->GetHelp().empty()) << id;
  }
  // Seven menus, with Help at index 6, the last.
  EXPECT_EQ(bar->GetMenuCount(), 7u);
  EXPECT_EQ(bar->GetMenuLabel(6), "Hel&p");
  // GetItemLabel keeps the mnemonic and the tab with the shortcut text.
  EXPECT_EQ(bar->FindItem(ToWxId(ID_FILE_PRINT))->GetItemLabel(), "&Print ...\tCtrl+P");
  // The degree sign is built from UTF-8, so the comparison does not depend on the source file's
  // encoding.
  EXPECT_EQ(bar->FindItem(ToWxId(ID_EDIT_ROTATE_RIGHT))->GetItemLabelText(),
            wxString::FromUTF8("Rotate Right 90°"));

  wxToolBar* tools = frame->GetToolBar();
  std::vector<int> ids;
  // Tools are walked by position, skipping separators, and mapped back to command ids, so `ids`
  // holds the toolbar's order.
  for (size_t i = 0; i < tools->GetToolsCount(); ++i) {
    const wxToolBarToolBase* tool = tools->GetToolByPos(static_cast<int>(i));
    if (!tool || tool->IsSeparator()) continue;
    ids.push_back(ToCommandId(tool->GetId()));
    EXPECT_FALSE(tool->GetShortHelp().empty()) << tool->GetId();
  }
  EXPECT_EQ(ids,
            (std::vector<int>{ID_FILE_EXTRACT_HIDDEN, ID_HIDE_SELECT_FILE, ID_HIDE_UNSELECT_FILE,
                              ID_HIDE_FILE, ID_HIDE_ENTER_MESSAGE, ID_HIDE_MESSAGE, ID_HIDE_ANALYSE,
                              ID_SETTINGS_PASSWORDS, ID_EDIT_UNDO, ID_EDIT_REDO, ID_VIEW_FOLDERS,
                              ID_VIEW_PREVIEW, ID_FOLDER_REFRESH, ID_APP_EXIT}));
  // A tool's short help is its tooltip; the long help is a separate text.
  EXPECT_EQ(tools->GetToolShortHelp(ToWxId(ID_SETTINGS_PASSWORDS)),
            "Encryption/Decryption passwords");
  EXPECT_EQ(tools->GetToolLongHelp(ToWxId(ID_SETTINGS_PASSWORDS)),
            "Set the encryption and decryption passwords");
}

TEST_F(FrameTest, CommandsGoToTheDocumentAndFollowItsEnablingRules) {
  Command(ID_HIDE_SELECT_FILE);
  Command(ID_EDIT_MIRROR);
  Command(ID_VIEW_FOLDERS);  // the frame's own
  // Only the two document commands reach the document.
  EXPECT_EQ(doc.commands, (std::vector<int>{ID_HIDE_SELECT_FILE, ID_EDIT_MIRROR}));

  doc.enabled = {ID_EDIT_MIRROR};
  // Enabling follows the document's IsCommandEnabled for each id.
  EXPECT_TRUE(UpdateUI(ID_EDIT_MIRROR).GetEnabled());
  EXPECT_FALSE(UpdateUI(ID_EDIT_FLIP).GetEnabled());

  doc.undoText = "&Undo (3)";
  wxMenu* edit = frame->GetMenuBar()->FindItem(ToWxId(ID_EDIT_UNDO))->GetMenu();
  // The Edit menu is given as the event object; Undo is not in `enabled`, so it is disabled, while
  // its text still comes from the document's UndoMenuText.
  const wxUpdateUIEvent undo = UpdateUI(ID_EDIT_UNDO, edit);
  EXPECT_FALSE(undo.GetEnabled());
  EXPECT_EQ(undo.GetText(), "&Undo (3)");

  // Printing needs an image and no running image operation.
  EXPECT_FALSE(UpdateUI(ID_FILE_PRINT).GetEnabled());
  // With a 10 by 10 image and the document idle, printing is enabled.
  doc.image = wxImage(10, 10);
  EXPECT_TRUE(UpdateUI(ID_FILE_PRINT).GetEnabled());
  doc.busy = true;
  // Busy disables print preview even though there is an image.
  EXPECT_FALSE(UpdateUI(ID_FILE_PRINT_PREVIEW).GetEnabled());
}

TEST_F(FrameTest, ViewTogglesShowAndHideWithCheckMarks) {
  // After the first showing, all four View toggles must be checked.
  frame->ShowFirstTime();
  for (int id : {ID_VIEW_FOLDERS, ID_VIEW_PREVIEW, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR})
    EXPECT_TRUE(UpdateUI(id).GetChecked()) << id;
  Command(ID_VIEW_FOLDERS);
  // Hiding the folders window must clear its check mark and leave the preview window shown.
  EXPECT_FALSE(frame->View()->m_pFoldersDlg->IsShown());
  EXPECT_FALSE(UpdateUI(ID_VIEW_FOLDERS).GetChecked());
  EXPECT_TRUE(frame->View()->m_pPreviewDlg->IsShown());
  Command(ID_VIEW_PREVIEW);
  Command(ID_VIEW_TOOLBAR);
  EXPECT_FALSE(UpdateUI(ID_VIEW_PREVIEW).GetChecked());
  // The toolbar toggle hides the toolbar itself, not just the check mark.
  EXPECT_FALSE(frame->GetToolBar()->IsShown());
  EXPECT_FALSE(UpdateUI(ID_VIEW_TOOLBAR).GetChecked());
  Command(ID_VIEW_FOLDERS);
  EXPECT_TRUE(frame->View()->m_pFoldersDlg->IsShown());
  EXPECT_TRUE(UpdateUI(ID_VIEW_FOLDERS).GetChecked());
}

TEST_F(FrameTest, StatusTextAndMenuDisplayItems) {
  // The status bar starts with the program's name and version.
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Veilmark v1.1c");
  frame->SetStatus("Files: 3 (Images: 2  Encrypted: 1)");
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Files: 3 (Images: 2  Encrypted: 1)");
  frame->SetMenuItem(ID_HIDE_FILE_DISPLAY, "(4 Ks) R&D notes.pdf", true);
  wxMenuItem* item = frame->GetMenuBar()->FindItem(ToWxId(ID_HIDE_FILE_DISPLAY));
  // GetItemLabelText strips mnemonic markers, so getting "R&D" back means the ampersand in a file
  // name is not read as a mnemonic.
  EXPECT_EQ(item->GetItemLabelText(), "(4 Ks) R&D notes.pdf");
  EXPECT_TRUE(item->IsChecked());
}

TEST_F(FrameTest, StartOpensTheFirstTreeFolderThenTheStoredOne) {
  // The first start opens the first tree folder, here the root.
  EXPECT_EQ(doc.opened, std::vector<std::string>{root.utf8_string()});
  Close(true);
  settings.WriteString("FolderSelected", root.utf8_string());
  doc.opened.clear();
  frame = Start();
  // With a stored folder, the first tree folder is opened first and the stored one after it.
  EXPECT_EQ(doc.opened, (std::vector<std::string>{root.utf8_string(), root.utf8_string()}));

  // A stored folder that is gone is not opened.
  Close(true);
  // A stored folder that no longer exists is not opened.
  settings.WriteString("FolderSelected", (Sub("gone")).utf8_string());
  doc.opened.clear();
  frame = Start();
  // Only the first tree folder is opened.
  EXPECT_EQ(doc.opened.size(), 1u);
}

TEST_F(FrameTest, WindowPositionsAndFolderSurviveARestart) {
  frame->ShowFirstTime();
  // Three separate rectangles, so a mix-up between windows would show.
  const wxRect mainRect(300, 40, 500, 600), foldersRect(10, 20, 250, 280),
      previewRect(820, 30, 640, 480);
  frame->SetSize(mainRect);
  frame->View()->m_pFoldersDlg->SetSize(foldersRect);
  frame->View()->m_pPreviewDlg->SetSize(previewRect);
  Command(ID_VIEW_FOLDERS);  // hidden windows keep their rectangle
  doc.folder = root.utf8_string();
  // ASSERT, because the restart below needs the first frame to be gone.
  ASSERT_TRUE(Close());

  EXPECT_EQ(settings.GetString("FolderSelected"), root.utf8_string());
  // -1 as the default tells a missing value apart from a stored 0, which marks the main window as
  // not maximised.
  EXPECT_EQ(settings.GetInt("MainWindowMax", -1), 0);
  EXPECT_EQ(settings.ReadBinary("MainWindowPos")->size(), 16u);
  // Closing releases the document's image exactly once.
  EXPECT_EQ(doc.releases, 1);

  frame = Start();
  EXPECT_EQ(frame->GetRect(), mainRect);
  EXPECT_EQ(frame->View()->m_pFoldersDlg->GetRect(), foldersRect);
  EXPECT_EQ(frame->View()->m_pPreviewDlg->GetRect(), previewRect);
  // The folders window was hidden at close, yet it is shown again after the restart.
  EXPECT_TRUE(frame->View()->m_pFoldersDlg->IsShown()) << "every start shows both";
}

TEST_F(FrameTest, ClosingWhileThumbnailsAreBuiltOnlyStopsTheBuild) {
  doc.names = {"a.png", "b.png", "c.png"};
  // Each thumbnail takes 300 ms, so the build is still running when Close is tried.
  doc.maker = [](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return ThumbnailResult{ThumbnailPixels(150, 135), kKindPlain};
  };
  frame->View()->StartThumbnailBuilder();
  ASSERT_TRUE(frame->View()->IsBuilding());
  // The first Close is refused, stops the build and stores no window position.
  EXPECT_FALSE(Close());
  EXPECT_FALSE(frame->View()->IsBuilding());
  EXPECT_FALSE(settings.Has("MainWindowPos"));
  // The second Close goes through and stores the position.
  EXPECT_TRUE(Close());
  EXPECT_TRUE(settings.Has("MainWindowPos"));
}

TEST_F(FrameTest, ClosingWhileAnImageOperationRunsIsRefused) {
  doc.busy = true;
  // While the document is busy the close is vetoed; once it is idle the same close succeeds.
  EXPECT_FALSE(Close());
  doc.busy = false;
  EXPECT_TRUE(Close());
}

TEST_F(FrameTest, ThumbnailsCarryCaptionsKindsAndTheBackgroundColour) {
  doc.names = {"holiday.jpg", "secret.png", "plain.bmp"};
  // Only the path with "secret" gets kind 30; the others get kKindPlain.
  doc.maker = [](const std::string& path) {
    const bool hidden = path.find("secret") != std::string::npos;
    return ThumbnailResult{ThumbnailPixels(150, 135), hidden ? 30 : kKindPlain};
  };
  CLumicraftView* view = frame->View();
  view->StartThumbnailBuilder();
  EXPECT_TRUE(view->LoadingLabel()->IsShown());
  // The loading label counts finished thumbnails; before any result it reads 0 of 3.
  EXPECT_EQ(view->LoadingLabel()->Text(), "Loading images ... 0 / 3");
  ASSERT_TRUE(PumpUntil([&] { return !view->IsBuilding(); }));
  EXPECT_FALSE(view->LoadingLabel()->IsShown());
  EXPECT_EQ(view->GetItemCount(), 3);
  EXPECT_EQ(view->GetItemText(0), "holiday.jpg");
  EXPECT_EQ(view->GetThumbnail(1).GetSize(), wxSize(150, 135));
  // One flagged picture among the three turns the list background yellow.
  EXPECT_EQ(view->FlaggedCount(), 1);
  EXPECT_EQ(view->GetBackgroundColour(), kListYellow);
  // Workers report kinds in any order, so the pairs are sorted first; the expected pairs show
  // kKindPlain as 10.
  std::sort(doc.kinds.begin(), doc.kinds.end());
  EXPECT_EQ(doc.kinds, (std::vector<std::pair<int, int>>{{0, 10}, {1, 30}, {2, 10}}));

  view->Select(2);
  view->Select(2);  // selecting the selected item again does nothing
  EXPECT_EQ(doc.selected, std::vector<int>{2});

  // A folder without hidden content turns the list white again.
  doc.names = {"plain.bmp"};
  // The rebuild replaces the three items with one plain picture, so the yellow background goes
  // away.
  view->StartThumbnailBuilder();
  ASSERT_TRUE(PumpUntil([&] { return !view->IsBuilding(); }));
  EXPECT_EQ(view->GetBackgroundColour(), kListWhite);
  EXPECT_EQ(view->GetItemCount(), 1);

  // The folder-info label shows the given text and is made visible.
  view->ShowFolderInfo("Files: 3 (Images: 0  Encrypted: 3)", true);
  EXPECT_TRUE(view->FolderInfoLabel()->IsShown());
  EXPECT_EQ(view->FolderInfoLabel()->Text(), "Files: 3 (Images: 0  Encrypted: 3)");
}

TEST_F(FrameTest, FoldersContextMenuCommandsGoToTheDocument) {
  std::unique_ptr<wxMenu> menu(CFoldersDlg::BuildContextMenu());
  // Four entries: encrypt, decrypt, a separator, then open folder.
  ASSERT_EQ(menu->GetMenuItemCount(), 4u);
  EXPECT_EQ(ToCommandId(menu->FindItemByPosition(0)->GetId()), ID_ENCRYPT_FOLDER);
  EXPECT_EQ(ToCommandId(menu->FindItemByPosition(1)->GetId()), ID_DECRYPT_FOLDER);
  EXPECT_TRUE(menu->FindItemByPosition(2)->IsSeparator());
  EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabelText(), "Open folder");
  // Every entry except the separator carries a bitmap.
  for (size_t i : {0u, 1u, 3u}) EXPECT_TRUE(menu->FindItemByPosition(i)->GetBitmap().IsOk());

  wxCommandEvent event(wxEVT_MENU, ToWxId(ID_FOLDER_OPEN_IN_BROWSER));
  // A menu command sent to the folders window passes up to the document.
  frame->View()->m_pFoldersDlg->ProcessWindowEvent(event);
  EXPECT_EQ(doc.commands, std::vector<int>{ID_FOLDER_OPEN_IN_BROWSER});
}

TEST_F(FrameTest, FolderTreeFillsLazilySkipsHiddenFoldersAndOpensASelectionOnce) {
  // Beta has a subfolder, alpha has none and .hidden starts with a dot; the frame is restarted so
  // its tree sees them.
  wxFileName::Mkdir(Sub("Beta/inner"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  wxFileName::Mkdir(Sub("alpha"));
  wxFileName::Mkdir(Sub(".hidden"));
  Close(true);
  frame = Start();
  // A second tree filled over the same root, to test filling apart from the folders window's own
  // tree.
  CFoldersTreeCtrl tree(frame->View()->m_pFoldersDlg);
  tree.FillRoot({root.utf8_string()});
  wxTreeItemIdValue cookie;
  const wxTreeItemId top = tree.GetFirstChild(tree.GetRootItem(), cookie);
  // The top item shows an expand button while none of its children has been read yet.
  EXPECT_TRUE(tree.ItemHasChildren(top));
  EXPECT_EQ(tree.GetChildrenCount(top), 0u) << "children are filled on expanding";
  tree.Expand(top);
  // Two children, because .hidden is skipped; alpha comes before Beta, so names are not sorted by
  // character code, where "B" would come first.
  ASSERT_EQ(tree.GetChildrenCount(top, false), 2u);
  const wxTreeItemId first = tree.GetFirstChild(top, cookie);
  const wxTreeItemId second = tree.GetNextChild(top, cookie);
  EXPECT_EQ(tree.GetItemText(first), "alpha");
  EXPECT_EQ(tree.GetItemText(second), "Beta");
  // alpha has no subfolders, so it gets no expand button; Beta has "inner", so it does.
  EXPECT_FALSE(tree.ItemHasChildren(first));
  EXPECT_TRUE(tree.ItemHasChildren(second));

  // Selecting in the real folders window opens the folder; the same one again does not.
  CFoldersDlg* folders = frame->View()->m_pFoldersDlg;
  // FindFilled finds an item that has already been read into the tree.
  const wxTreeItemId beta = folders->Tree()->FindFilled((Sub("Beta")).utf8_string());
  ASSERT_TRUE(beta.IsOk());
  doc.opened.clear();
  folders->Tree()->SelectItem(beta);
  folders->Tree()->SelectItem(beta);
  // Selecting the same folder twice opens it once.
  EXPECT_EQ(doc.opened, std::vector<std::string>{(Sub("Beta")).utf8_string()});
}

// The tree shows where the list is, whoever opened the folder, and never opens it again.
TEST_F(FrameTest, FolderTreeSelectsTheCurrentFolderWithoutOpeningItAgain) {
  wxFileName::Mkdir(Sub("Beta/inner"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  wxFileName::Mkdir(Sub("alpha"));
  wxFileName::Mkdir(Sub(".hidden"));
  Close(true);
  frame = Start();
  CFoldersTreeCtrl* tree = frame->View()->m_pFoldersDlg->Tree();
  // At start the tree selects the root, the folder that was opened.
  EXPECT_EQ(tree->PathOf(tree->GetSelection()), root.utf8_string());

  const struct {
    wxString folder;
    bool reachable;
  } cases[] = {
      {Sub("Beta/inner"), true},  // a stored folder, Samples, ...
      {Sub("alpha"), true},
      {Sub(".hidden"), false},  // the tree does not show it: nothing is selected
      {root, true},
  };
  for (const auto& c : cases) {
    doc.folder = c.folder.utf8_string();
    doc.opened.clear();
    // The tree follows doc.folder without asking the document to open it again.
    frame->View()->StartThumbnailBuilder();  // what the document does after opening one
    const wxTreeItemId selected = tree->GetSelection();
    if (c.reachable) {
      EXPECT_EQ(tree->PathOf(selected), doc.folder);
      // Every ancestor up to the hidden root item has to be expanded for the selection to be
      // visible.
      for (wxTreeItemId up = tree->GetItemParent(selected); up != tree->GetRootItem();
           up = tree->GetItemParent(up))
        EXPECT_TRUE(tree->IsExpanded(up)) << c.folder;
    } else {
      // .hidden is not in the tree, so the selection is cleared.
      EXPECT_FALSE(selected.IsOk()) << c.folder;
    }
    EXPECT_TRUE(doc.opened.empty()) << c.folder;
  }

  // A folder the document refuses to open is not shown as the current one.
  doc.refuseOpen = true;
  // Selecting alpha asks the document to open it, which is recorded, but the refusal puts the
  // selection back on the root.
  tree->SelectItem(tree->FindFilled((Sub("alpha")).utf8_string()));
  wxTheApp->ProcessPendingEvents();  // Windows puts the highlight back after the tree's notice
  EXPECT_EQ(doc.opened, std::vector<std::string>{(Sub("alpha")).utf8_string()});
  EXPECT_EQ(tree->PathOf(tree->GetSelection()), root.utf8_string());
}

// The window takes its stored size after the current folder was scrolled into view.
TEST_F(FrameTest, TheCurrentFolderStaysInViewWhenTheTreeIsResized) {
  // Forty folders, f00 to f39, enough that the last one lies below a short window.
  for (int i = 0; i < 40; ++i) wxFileName::Mkdir(root + wxString::Format("/f%02d", i));
  Close(true);
  frame = Start();
  CFoldersDlg* folders = frame->View()->m_pFoldersDlg;
  CFoldersTreeCtrl* tree = folders->Tree();
  const auto inView = [tree] {
    // The item counts as in view when its rectangle lies inside the tree's client area.
    wxRect rect;
    return tree->GetBoundingRect(tree->GetSelection(), rect) && rect.GetTop() >= 0 &&
           rect.GetBottom() < tree->GetClientSize().y;
  };
  folders->SetSize(300, 700);
  doc.folder = (Sub("f39")).utf8_string();
  frame->View()->StartThumbnailBuilder();
  ASSERT_EQ(tree->PathOf(tree->GetSelection()), doc.folder);
  // With a 700-pixel window, the selected f39 has to be scrolled into view.
  EXPECT_TRUE(PumpUntil(inView));
  folders->SetSize(300, 200);
  // Waits until the tree has taken the new 200-pixel height and f39 is still visible in it.
  EXPECT_TRUE(PumpUntil([&] { return tree->GetClientSize().y <= 200 && inView(); }));
}

TEST_F(FrameTest, ExpandingAFolderReadsItsSubfoldersAgain) {
  wxFileName::Mkdir(Sub("Beta/inner"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  wxFileName::Mkdir(Sub("alpha"));
  Close(true);
  frame = Start();
  CFoldersTreeCtrl* tree = frame->View()->m_pFoldersDlg->Tree();
  const wxTreeItemId top = tree->FindFilled(root.utf8_string());
  ASSERT_TRUE(top.IsOk());
  tree->Expand(top);
  const wxTreeItemId beta = tree->FindFilled((Sub("Beta")).utf8_string());
  ASSERT_TRUE(beta.IsOk());
  tree->Expand(beta);

  // The disk changes after the first expansion: Gamma and Beta/new are added and alpha is removed.
  wxFileName::Mkdir(Sub("Gamma"));
  wxFileName::Mkdir(Sub("Beta/new"));
  wxFileName::Rmdir(Sub("alpha"));
  auto children = [&](const wxTreeItemId& item) {
    std::vector<wxString> names;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk();
         c = tree->GetNextChild(item, cookie))
      names.push_back(tree->GetItemText(c));
    return names;
  };
  // Collapsing and expanding reads the folder again, so Gamma shows and alpha is gone.
  tree->Collapse(top);
  tree->Expand(top);
  EXPECT_EQ(children(top), (std::vector<wxString>{"Beta", "Gamma"}));
  // The Beta item is the same one as before: reading again keeps existing items instead of
  // rebuilding them.
  EXPECT_EQ(tree->FindFilled((Sub("Beta")).utf8_string()), beta) << "kept, not rebuilt";
  tree->Collapse(beta);
  tree->Expand(beta);
  EXPECT_EQ(children(beta), (std::vector<wxString>{"inner", "new"}));

  // The last subfolder gone: no expand button any more.
  wxFileName::Rmdir(Sub("Beta/inner"));
  wxFileName::Rmdir(Sub("Beta/new"));
  // With no subfolders left, expanding again removes Beta's expand button.
  tree->Collapse(beta);
  tree->Expand(beta);
  EXPECT_TRUE(children(beta).empty());
  EXPECT_FALSE(tree->ItemHasChildren(beta));
}

TEST_F(FrameTest, KeysForRefreshRedoUndoAndPrint) {
#ifdef __WXMSW__
  GTEST_SKIP() << "a Windows accelerator table cannot be asked which command a key gives";
#else
  // Every case below looks its key up in this one accelerator table of the frame.
  const wxAcceleratorTable* keys = frame->GetAcceleratorTable();
  const struct {
    int key;
    int modifiers;
    int command;
  } cases[] = {
      {WXK_F5, wxMOD_NONE, ID_FOLDER_REFRESH},
      {'Y', wxMOD_CONTROL, ID_EDIT_REDO},
      {'Z', wxMOD_CONTROL | wxMOD_SHIFT, ID_EDIT_REDO},
      {'Z', wxMOD_CONTROL, ID_EDIT_UNDO},
      {WXK_BACK, wxMOD_ALT, ID_EDIT_UNDO},
      {'P', wxMOD_CONTROL, ID_FILE_PRINT},
  };
  for (const auto& c : cases) {
    // Builds a key-down event with the case's key and modifiers and asks the table which wx
    // command it gives; the result is mapped back to a document command id.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = c.key;
    key.SetControlDown((c.modifiers & wxMOD_CONTROL) != 0);
    key.SetShiftDown((c.modifiers & wxMOD_SHIFT) != 0);
    key.SetAltDown((c.modifiers & wxMOD_ALT) != 0);
    EXPECT_EQ(ToCommandId(keys->GetCommand(key)), c.command) << c.key << " " << c.modifiers;
  }
#endif
}

}  // namespace
}  // namespace veilmark::app
