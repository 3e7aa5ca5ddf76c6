// Shared pieces of the GUI tests: a scripted document and event pumping.
#pragma once

#include "app/app_document.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace veilmark::test {

// Handles the events queued so far (worker results, CallAfter) until `done` holds or a
// few seconds have passed. Returns `done()`.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  // The deadline is fixed once, so the wait lasts at most timeoutMs however long each pass takes.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // done() is checked before each pass, so nothing is processed when it already holds; each pass
  // handles the queued events, then sleeps 5 ms so waiting does not spin the CPU.
  while (!done() && std::chrono::steady_clock::now() < end) {
    wxTheApp->ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Checked once more after the deadline, so a condition that became true in the last pass still
  // counts.
  return done();
}

// A scripted document: some public fields set its answers (enabled, undoText, busy, refuseOpen,
// mayReplace, image, folder, names, maker) and others record the calls the windows make (commands,
// opened, selected, kinds and the counters).
class FakeDocument : public app::AppDocument {
 public:
  // Records every command id in order and reports it as handled.
  bool OnCommand(int id) override {
    commands.push_back(id);
    return true;
  }
  // A command is enabled only when its id is in `enabled`.
  bool IsCommandEnabled(int id) const override { return enabled.count(id) != 0; }
  std::string UndoMenuText() const override { return undoText; }
  void UpdateMessageMenuItem() override { ++messageItemUpdates; }
  bool IsBusy() const override { return busy; }
  // A default-constructed wxImage is not OK, so with no image set there is no working image.
  std::optional<wxImage> WorkingImage() const override {
    return image.IsOk() ? std::optional<wxImage>(image) : std::nullopt;
  }
  bool HasImage() const override { return image.IsOk(); }
  // Counts every question so tests can check whether the frame asked before replacing the image.
  bool MayReplaceWorkingImage() override {
    ++replaceQuestions;
    return mayReplace;
  }
  void ReleaseImage() override {
    image = wxImage();
    ++releases;
  }
  std::string Folder() const override { return folder; }
  // The path is recorded even when the open is refused, so tests see the attempt; `folder` changes
  // only when the open is allowed.
  bool OpenFolder(const std::string& path) override {
    opened.push_back(path);
    if (!mayReplace || refuseOpen) return false;
    folder = path;
    return true;
  }
  std::vector<std::string> ImageNames() const override { return names; }
  // names.at throws for an index outside the list.
  std::string ImagePath(int index) const override { return folder + "/" + names.at(index); }
  // Records the selection and accepts it exactly when replacing is allowed.
  bool OnThumbnailSelected(int index) override {
    selected.push_back(index);
    return mayReplace;
  }
  void SetImageKind(int index, int kind) override { kinds.push_back({index, kind}); }
  app::ThumbnailMaker MakeThumbnailMaker() const override { return maker; }

  std::set<int> enabled;
  std::string undoText = "&Undo (0)";
  bool busy = false;
  bool refuseOpen = false;  // OpenFolder keeps the folder (busy, a cancelled question)
  bool mayReplace = true;   // false: selections, folders and closing are refused
  wxImage image;
  std::string folder;
  std::vector<std::string> names;
  // The default maker returns a blank 150 by 135 plain thumbnail without reading the file.
  app::ThumbnailMaker maker = [](const std::string&) {
    return app::ThumbnailResult{app::ThumbnailPixels(150, 135), app::kKindPlain};
  };

  std::vector<int> commands;
  std::vector<std::string> opened;
  std::vector<int> selected;
  std::vector<std::pair<int, int>> kinds;
  int messageItemUpdates = 0;
  int releases = 0;
  int replaceQuestions = 0;
};

}  // namespace veilmark::test
