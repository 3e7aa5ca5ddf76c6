/*
 * The thumbnail list window lists the document's images, fills in their thumbnails from a
 * background ThumbnailBuilder and counts how many images detection flagged. InitialUpdate runs
 * once. It creates the preview and folder windows and the two overlay labels, then reopens the
 * saved folder. Each new listing goes through StartThumbnailBuilder, which stops the previous
 * build, resets the grid to blank thumbnails and starts the workers. Their results reach
 * OnThumbnail and OnBuildFinished on the user-interface thread through CallAfter.
 */
#include "app/view.h"

#include "app/app_document.h"
#include "app/folders_window.h"
#include "app/overlay_label.h"
#include "app/preview_window.h"
#include "app/window_placement.h"
#include "core/base/wx_text.h"
#include "core/document/settings.h"

#include <wx/filename.h>

#include <algorithm>
#include <thread>

namespace veilmark::app {

namespace {

// Between one and four workers. hardware_concurrency may return 0, which clamps to 1; an
// eight-core machine gets 4.
int WorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

// White placeholder, the size of a grid cell, that each item shows until its thumbnail arrives.
wxBitmap BlankThumbnail() {
  wxImage image(kThumbWidth, kThumbHeight);
  image.SetRGB(wxRect(0, 0, kThumbWidth, kThumbHeight), 255, 255, 255);
  return wxBitmap(image);
}
}  // namespace

// Every delivery goes through CallAfter, so the builder's callbacks run on this window's thread. A
// selection the document refuses returns false to the grid.
CLumicraftView::CLumicraftView(wxWindow* parent, AppDocument& doc)
    : ThumbnailGrid(parent, wxSize(kThumbWidth, kThumbHeight)),
      doc_(doc),
      builder_([this](std::function<void()> task) { CallAfter(std::move(task)); }, WorkerCount()) {
  SetName("ListView");
  SetBackgroundColour(kListWhite);
  SetOnSelected([this](int index) { return doc_.OnThumbnailSelected(index); });
}

// Joins the workers and makes every queued delivery stale while the view is still whole, since
// those deliveries call back into it.
CLumicraftView::~CLumicraftView() { builder_.Stop(); }

void CLumicraftView::InitialUpdate(SettingsStore& settings,
                                   const std::vector<std::string>& folderRoots) {
  // A second call does nothing.
  if (initialised_) return;
  initialised_ = true;
  wxWindow* owner = wxGetTopLevelParent(this);
  // The preview first: the tree's first selection may open a folder, which refreshes it.
  m_pPreviewDlg = new CPreviewDlg(owner, doc_);
  m_pPreviewDlg->SetOnEnlarged([owner] { owner->SetFocus(); });
  m_pPreviewDlg->Show();
  m_pFoldersDlg = new CFoldersDlg(
      owner,
      [this](const std::string& path) {
        const bool opened = doc_.OpenFolder(path);
        // The document may keep its folder (a refusal, a cancelled question): the tree
        // shows the folder actually listed.
        if (m_pFoldersDlg) m_pFoldersDlg->ShowFolder(doc_.Folder());
        return opened;
      },
      [this](int id) { doc_.OnCommand(id); }, folderRoots);
  m_pFoldersDlg->Show();

  // Each window starts from its current rectangle, which ReadRect may replace with the one saved
  // under that key.
  wxRect rect = m_pFoldersDlg->GetRect();
  ReadRect(settings, "FolderWindowPos", rect);
  m_pFoldersDlg->SetSize(rect);
  rect = m_pPreviewDlg->GetRect();
  ReadRect(settings, "ImgPrevWindowPos", rect);
  m_pPreviewDlg->SetSize(rect);

  // Both labels sit at (10, 15); OnScrolled moves them back there after scrolling.
  m_wndLoading = new OverlayLabel(this, wxPoint(10, 15), 150);
  m_wndLoading->SetText("Loading images ...");
  m_wndLoading->Hide();
  m_wndFolderInfo = new OverlayLabel(this, wxPoint(10, 15), 340);
  m_wndFolderInfo->Hide();

  const std::string folder = settings.GetString("FolderSelected");
  // The last folder is reopened only when one was saved and it still exists.
  if (!folder.empty() && wxFileName::Exists(FromUtf8(folder))) doc_.OpenFolder(folder);
}

void CLumicraftView::StartThumbnailBuilder() {
  // Stopping first makes the old listing's queued results stale, so an index from the old list
  // never lands on the new items.
  builder_.Stop();
  // A new listing: the tree follows whatever opened it (start, Samples, Refresh, ...).
  if (m_pFoldersDlg) m_pFoldersDlg->ShowFolder(doc_.Folder());
  const std::vector<std::string> names = doc_.ImageNames();
  std::vector<std::string> paths;
  std::vector<wxString> captions;
  paths.reserve(names.size());
  captions.reserve(names.size());
  // Paths and captions keep the document's list indices, which OnThumbnail and SetImageKind rely
  // on.
  for (std::size_t i = 0; i < names.size(); ++i) {
    paths.push_back(doc_.ImagePath(static_cast<int>(i)));
    captions.push_back(FromUtf8(names[i]));
  }
  SetItems(captions, BlankThumbnail());
  ShowSelection(doc_.SelectedIndex());
  // The flagged count restarts for the new listing, and SetFlagged(0) always repaints white.
  SetFlagged(0);
  done_ = 0;
  total_ = static_cast<int>(names.size());
  UpdateLoadingText();
  if (m_wndLoading) m_wndLoading->Show();
  builder_.Start(
      std::move(paths), doc_.MakeThumbnailMaker(),
      [this](int index, ThumbnailResult result) { OnThumbnail(index, std::move(result)); },
      [this] { OnBuildFinished(); });
}

void CLumicraftView::StopThumbnailBuilder() {
  // Does nothing once the build has finished or was never started.
  if (!builder_.IsBuilding()) return;
  builder_.Stop();
  if (m_wndLoading) m_wndLoading->Hide();
  Refresh();
}

void CLumicraftView::OnThumbnail(int index, ThumbnailResult result) {
  // Drops an index outside the current list.
  if (index < 0 || index >= GetItemCount()) return;
  // An unreadable image yields an empty thumbnail, so its blank placeholder stays; its kind is
  // still recorded.
  if (result.thumb.IsOk()) SetThumbnail(index, wxBitmap(result.thumb.ToImage()));
  doc_.SetImageKind(index, result.kind);
  // Only kinds above kKindPlain count as flagged. With m_nFlagged at 0, the first such result
  // calls SetFlagged(1), which turns the background yellow.
  if (result.kind > kKindPlain) SetFlagged(m_nFlagged + 1);
  ++done_;
  UpdateLoadingText();
}

void CLumicraftView::OnBuildFinished() {
  if (m_wndLoading) m_wndLoading->Hide();
  Refresh();
}

void CLumicraftView::UpdateLoadingText() {
  if (!m_wndLoading) return;
  wxString text = "Loading images ...";
  // With total_ at 0 only the base text shows; done_ 3 of total_ 12 reads "Loading images ... 3 /
  // 12".
  if (total_ > 0) text += wxString::Format(" %d / %d", done_, total_);
  m_wndLoading->SetText(text);
}

void CLumicraftView::SetFlagged(int flagged) {
  // changed is true only when the count crosses between zero and nonzero: 0 to 1 repaints yellow,
  // while 1 to 2 returns early. A count of 0 always repaints.
  const bool changed = (flagged == 0) != (m_nFlagged == 0);
  m_nFlagged = flagged;
  if (!changed && flagged != 0) return;
  SetBackgroundColour(flagged ? kListYellow : kListWhite);
  // The labels are redrawn so they match the new background colour.
  if (m_wndLoading) m_wndLoading->Refresh();
  if (m_wndFolderInfo) m_wndFolderInfo->Refresh();
  Refresh();
}

void CLumicraftView::OnScrolled() {
  // The labels stay at the top left corner of the visible area.
  if (m_wndLoading) m_wndLoading->Move(10, 15);
  if (m_wndFolderInfo) m_wndFolderInfo->Move(10, 15);
}

void CLumicraftView::ShowFolderInfo(const wxString& text, bool show) {
  if (!m_wndFolderInfo) return;
  // The text is replaced only when showing; hiding keeps the last text.
  if (show) m_wndFolderInfo->SetText(text);
  m_wndFolderInfo->Show(show);
}

}  // namespace veilmark::app
