// The real document behind the windows' interface: a folder scan's thumbnails are made on
// several workers at once (run it under ThreadSanitizer too).
#include "app/app_document.h"
#include "app/thumbnail_builder.h"
#include "core/document/document_ui.h"
#include "core/document/settings.h"
#include "gui_test_util.h"
#include "tests/support/null_document_ui.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace veilmark::app {
namespace {

// Records the status text and how often the thumbnail builder is started, runs tasks later on the
// app's event queue, and answers every yes/no/cancel question with No.
class QuietUi : public test::NullDocumentUi {
 public:
  void SetStatusText(const std::string& text) override { status = text; }
  void StartThumbnailBuilder() override { ++starts; }
  // CallAfter only queues the task; it runs when pending events are processed, for example inside
  // PumpUntil.
  void RunOnUiThread(std::function<void()> task) override { wxTheApp->CallAfter(task); }
  YesNoCancel AskYesNoCancel(const std::string&, const std::string&, MessageIcon) override {
    return YesNoCancel::kNo;
  }

  std::string status;
  int starts = 0;
};

TEST(DocumentAdapter, ScansAFolderAndMakesItsThumbnailsOnSeveralWorkers) {
  // CreateTempFileName makes a file with a fresh name; it is removed and a directory is made under
  // the same name.
  wxString dir = wxFileName::CreateTempFileName("vmdoc");
  wxRemoveFile(dir);
  wxFileName::Mkdir(dir);
  for (int i = 0; i < 6; ++i) {
    // Six flat-colour pictures, 120 to 320 pixels wide and 90 high; picture i has red 40*i (0 to
    // 200), green 120 and blue 200.
    wxImage image(120 + i * 40, 90);
    image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), 40 * i, 120, 200);
    ASSERT_TRUE(image.SaveFile(wxString::Format("%s/Picture%d.png", dir, i), wxBITMAP_TYPE_PNG));
  }
  QuietUi ui;
  MemorySettingsStore settings;
  // The document under test is the real one, wired to the quiet UI and to settings kept in memory.
  auto doc = CreateDocument(ui, settings, "");
  doc->OpenFolder(dir.utf8_string());
  // Opening the folder must ask the UI to start the thumbnail builder exactly once.
  EXPECT_EQ(ui.starts, 1);
  EXPECT_EQ(ui.status, "Files: 6 (Images: 6  Encrypted: 0)");
  const std::vector<std::string> names = doc->ImageNames();
  ASSERT_EQ(names.size(), 6u);
  // The file was saved as "Picture0.png", yet the test expects the listed name in lower case.
  EXPECT_EQ(names[0], "picture0.png");

  std::vector<std::string> paths;
  for (std::size_t i = 0; i < names.size(); ++i)
    paths.push_back(doc->ImagePath(static_cast<int>(i)));
  // Results are handed back through CallAfter, so the per-item and finished callbacks run on this
  // thread while PumpUntil processes events.
  ThumbnailBuilder builder([](std::function<void()> task) { wxTheApp->CallAfter(task); }, 3);
  // One slot per path, filled by index, so the order in which workers finish does not matter.
  std::vector<ThumbnailResult> results(paths.size());
  bool finished = false;
  builder.Start(
      paths, doc->MakeThumbnailMaker(),
      [&](int i, ThumbnailResult r) { results[static_cast<std::size_t>(i)] = std::move(r); },
      [&] { finished = true; });
  // Allows up to 20 seconds, since six pictures are decoded and scaled on workers.
  ASSERT_TRUE(test::PumpUntil([&] { return finished; }, 20000));
  for (std::size_t i = 0; i < results.size(); ++i) {
    const ThumbnailResult& r = results[i];
    EXPECT_EQ(r.kind, kKindPlain);
    // Bytes came over; the wxImage is made here, on the user-interface thread.
    const wxImage thumb = r.thumb.ToImage();
    ASSERT_TRUE(thumb.IsOk());
    // Every thumbnail is 150 by 135, whatever the source width; the centre pixel (75, 67) still
    // carries the source colour, for example red 120 for picture 3.
    EXPECT_EQ(thumb.GetSize(), wxSize(150, 135));
    EXPECT_EQ(int{thumb.GetRed(75, 67)}, static_cast<int>(40 * i));
    EXPECT_EQ(int{thumb.GetGreen(75, 67)}, 120);
    EXPECT_EQ(int{thumb.GetBlue(75, 67)}, 200);
  }
  // The document is destroyed before its folder is removed.
  doc.reset();
  wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

}  // namespace
}  // namespace veilmark::app
