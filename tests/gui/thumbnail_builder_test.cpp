// The thumbnail workers: every result reaches the user-interface thread, a stop is prompt
// and joins, and nothing of a stopped or replaced build arrives afterwards.
#include "app/thumbnail_builder.h"
#include "gui_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace veilmark::app {
namespace {

using test::PumpUntil;

// Each task goes to wxTheApp->CallAfter, so the builder's callbacks run only when the event loop
// is pumped on the thread that runs the test, which is why every check below waits in PumpUntil.
ThumbnailBuilder::Post UiPost() {
  return [](std::function<void()> task) { wxTheApp->CallAfter(std::move(task)); };
}

// Names run from "image0" to "image{n-1}", so an index and its path match: index 7 is "image7".
std::vector<std::string> Paths(int n) {
  std::vector<std::string> paths;
  for (int i = 0; i < n; ++i) paths.push_back("image" + std::to_string(i));
  return paths;
}

TEST(ThumbnailBuilder, DeliversEveryThumbnailOnTheUiThreadThenFinishes) {
  ThumbnailBuilder builder(UiPost(), 3);
  const auto ui = std::this_thread::get_id();
  // Every slot starts at 0, which the final loop never accepts, so an index that is never
  // delivered fails the test.
  std::vector<int> kinds(20, 0);
  int finished = 0;
  bool offThread = false;
  builder.Start(
      Paths(20),
      [](const std::string& path) {
        // Only image7 gets kind 30; the final loop compares the others with a literal 10, so it
        // holds only while kKindPlain is 10.
        return ThumbnailResult{ThumbnailPixels(4, 4), path == "image7" ? 30 : kKindPlain};
      },
      [&](int index, ThumbnailResult result) {
        // The flag only accumulates, so a single delivery on any other thread is enough to fail
        // the check below.
        offThread |= std::this_thread::get_id() != ui;
        kinds.at(static_cast<std::size_t>(index)) = result.kind;
      },
      [&] { ++finished; });
  // The builder reports building right after Start returns, before the event loop has run at all.
  EXPECT_TRUE(builder.IsBuilding());
  ASSERT_TRUE(PumpUntil([&] { return finished == 1; }));
  EXPECT_FALSE(builder.IsBuilding());
  EXPECT_FALSE(offThread);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(kinds[static_cast<std::size_t>(i)], i == 7 ? 30 : 10);
}

// A maker may keep scratch buffers between calls (the document's does): two workers must
// never call the same copy at once. A copy of this maker starts with a flag of its own.
struct MakerWithScratch {
  explicit MakerWithScratch(std::shared_ptr<std::atomic<int>> shared)
      : overlaps(std::move(shared)) {}
  // The copy constructor copies only the shared counter; inUse falls back to its default member
  // initializer, so each copy gets a fresh flag.
  MakerWithScratch(const MakerWithScratch& other) : overlaps(other.overlaps) {}
  ThumbnailResult operator()(const std::string&) {
    // exchange returns the old flag, so true means another thread is inside this same copy's call;
    // that clash is counted in the counter shared by all copies.
    if (inUse->exchange(true)) ++*overlaps;
    // The sleep keeps the flag set long enough for two callers of one copy to collide.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    inUse->store(false);
    return ThumbnailResult{};
  }
  std::shared_ptr<std::atomic<int>> overlaps;  // shared by every copy
  std::shared_ptr<std::atomic<bool>> inUse = std::make_shared<std::atomic<bool>>(false);
};

TEST(ThumbnailBuilder, EachWorkerCallsItsOwnCopyOfTheMaker) {
  ThumbnailBuilder builder(UiPost(), 3);
  auto overlaps = std::make_shared<std::atomic<int>>(0);
  int delivered = 0;
  bool finished = false;
  builder.Start(
      Paths(30), MakerWithScratch(overlaps), [&](int, ThumbnailResult) { ++delivered; },
      [&] { finished = true; });
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  EXPECT_EQ(delivered, 30);
  EXPECT_EQ(overlaps->load(), 0);
}

#ifdef __linux__
TEST(ThumbnailBuilder, WorkersRunBelowTheUiThreadsPriority) {
  // A build saturates every core; the user-interface thread must still get one at once.
  ThumbnailBuilder builder(UiPost(), 2);
  // Starting at 100, above any nice value, makes the first worker call set the minimum.
  std::atomic<int> lowest{100};
  bool finished = false;
  builder.Start(
      Paths(4),
      [&](const std::string&) {
        // On Linux, PRIO_PROCESS with a thread id reads that one thread's nice value.
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        lowest = std::min(lowest.load(), nice);
        return ThumbnailResult{};
      },
      [](int, ThumbnailResult) {}, [&] { finished = true; });
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  // A higher nice value means a lower priority, so even the least-nice worker must rank below the
  // test's own thread.
  EXPECT_GT(lowest.load(), getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
}
#endif

TEST(ThumbnailBuilder, EmptyFolderFinishesToo) {
  ThumbnailBuilder builder(UiPost(), 2);
  bool finished = false;
  builder.Start(
      {}, nullptr, [](int, ThumbnailResult) {}, [&] { finished = true; });
  EXPECT_TRUE(PumpUntil([&] { return finished; }));
}

TEST(ThumbnailBuilder, StopIsPromptAndLateResultsAreDropped) {
  ThumbnailBuilder builder(UiPost(), 2);
  std::atomic<int> made{0};
  int delivered = 0;
  bool finished = false;
  builder.Start(
      Paths(1000),
      [&](const std::string&) {
        ++made;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ThumbnailResult{};
      },
      [&](int, ThumbnailResult) { ++delivered; }, [&] { finished = true; });
  // Waiting for two deliveries makes the stop land in the middle of the build.
  ASSERT_TRUE(PumpUntil([&] { return delivered >= 2; }));

  const auto before = std::chrono::steady_clock::now();
  builder.Stop();  // joins: no event loop is needed for the workers to end
  // At 10 ms per item on two workers, all 1000 items would take about five seconds, so finishing
  // under 500 ms shows the workers quit early.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  EXPECT_FALSE(builder.IsBuilding());
  const int madeAtStop = made;
  const int deliveredAtStop = delivered;
  // The predicate is never true, so this pumps for the whole timeout and runs any CallAfter tasks
  // queued before the stop.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(made, madeAtStop);
  EXPECT_EQ(delivered, deliveredAtStop) << "results queued before the stop are stale";
  EXPECT_FALSE(finished);
  EXPECT_LT(madeAtStop, 1000);
}

TEST(ThumbnailBuilder, RestartDropsTheResultsOfThePreviousBuild) {
  ThumbnailBuilder builder(UiPost(), 2);
  std::vector<std::string> seen;
  bool finished = false;
  auto maker = [](const std::string&) { return ThumbnailResult{}; };
  builder.Start(
      {"old0", "old1", "old2"}, maker,
      [&](int i, ThumbnailResult) { seen.push_back("old" + std::to_string(i)); }, [] {});
  // The restart comes before any pumping, so every result of the old build is still queued and
  // must be dropped.
  builder.Start(
      {"new0"}, maker, [&](int i, ThumbnailResult) { seen.push_back("new" + std::to_string(i)); },
      [&] { finished = true; });
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  EXPECT_EQ(seen, std::vector<std::string>{"new0"});
}

TEST(ThumbnailBuilder, AFailingImageGetsAPlainThumbnail) {
  ThumbnailBuilder builder(UiPost(), 1);
  int kind = 0;
  bool finished = false;
  builder.Start(
      {"broken"},
      [](const std::string&) -> ThumbnailResult { throw std::runtime_error("cannot decode"); },
      [&](int, ThumbnailResult r) { kind = r.kind; }, [&] { finished = true; });
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  EXPECT_EQ(kind, kKindPlain);
}

}  // namespace
}  // namespace veilmark::app
