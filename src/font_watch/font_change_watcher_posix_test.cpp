#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "font_watch/font_change_watcher.h"
#include "testing/temp_dir.h"

namespace vlet::fontwatch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Short enough that a test never waits long for a batch.
constexpr BatchDelays kShortDelays{std::chrono::milliseconds(20), std::chrono::milliseconds(200)};
// Only a guard against hanging: every wait ends as soon as what it waits for has come.
constexpr auto kHangGuard = 10s;

void writeFile(const fs::path& path, std::string_view contents = "bytes") {
  std::ofstream(path, std::ios::binary) << contents;
}

// A watcher over `roots` on an I/O context the test runs, with the batches it handed out.
class Watching {
 public:
  explicit Watching(std::vector<std::string> roots)
      : watcher_(
            io_, std::move(roots),
            [this](FontChanges changes) { batches_.push_back(std::move(changes)); }, kShortDelays) {
    bool watching = false;
    auto started = watcher_.start([&watching] { watching = true; });
    EXPECT_TRUE(started) << started.error().text;
    runUntil([&] { return watching; });
  }

  // Runs the watcher until a batch has named `path`, and returns the paths of every batch
  // handed out since the last call.
  std::set<std::string> changesUntil(const fs::path& path) {
    std::set<std::string> seen;
    std::size_t looked = 0;
    const bool found = runUntil([&] {
      for (; looked < batches_.size(); ++looked)
        for (const auto& changed : batches_[looked].paths) seen.insert(changed);
      return seen.contains(path.string());
    });
    EXPECT_TRUE(found) << "no change reported for " << path;
    batches_.clear();
    return seen;
  }

  // Runs the watcher until a batch says the queue overflowed.
  bool overflowReported() {
    return runUntil([&] {
      for (const auto& batch : batches_)
        if (batch.overflow) return true;
      return false;
    });
  }

  boost::asio::io_context& io() { return io_; }

 private:
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      io_.run_one_for(50ms);
    }
    return true;
  }

  boost::asio::io_context io_;
  std::vector<FontChanges> batches_;
  FontChangeWatcher watcher_;
};

// A font file written as the last step of a case: every change before it has been reported
// by the time it is.
std::set<std::string> changesThroughMarker(Watching& watching, const fs::path& root) {
  const fs::path marker = root / "zz-marker.ttf";
  writeFile(marker);
  auto seen = watching.changesUntil(marker);
  seen.erase(marker.string());
  return seen;
}

TEST(FontChangeWatcher, ReportsTheFontFilesThatAppearDisappearOrAreWritten) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& root, const fs::path& outside)> prepare;
    std::function<void(const fs::path& root, const fs::path& outside)> act;
    std::set<std::string> expected;  // below the root
  };
  const auto nothing = [](const fs::path&, const fs::path&) {};
  const Case cases[] = {
      {"a font written and closed",
       nothing,
       [](const fs::path& root, const fs::path&) { writeFile(root / "a.ttf"); },
       {"a.ttf"}},
      {"letter case of the extension does not matter",
       nothing,
       [](const fs::path& root, const fs::path&) { writeFile(root / "B.OTF"); },
       {"B.OTF"}},
      {"files not named like fonts cause nothing",
       nothing,
       [](const fs::path& root, const fs::path&) {
         writeFile(root / "notes.txt");
         writeFile(root / "a.ttf.part");
         fs::remove(root / "notes.txt");
       },
       {}},
      {"renamed in",
       [](const fs::path&, const fs::path& outside) { writeFile(outside / "x.ttf"); },
       [](const fs::path& root, const fs::path& outside) {
         fs::rename(outside / "x.ttf", root / "x.ttf");
       },
       {"x.ttf"}},
      {"renamed out",
       [](const fs::path& root, const fs::path&) { writeFile(root / "x.ttf"); },
       [](const fs::path& root, const fs::path& outside) {
         fs::rename(root / "x.ttf", outside / "x.ttf");
       },
       {"x.ttf"}},
      {"renamed inside",
       [](const fs::path& root, const fs::path&) { writeFile(root / "a.ttf"); },
       [](const fs::path& root, const fs::path&) { fs::rename(root / "a.ttf", root / "b.ttc"); },
       {"a.ttf", "b.ttc"}},
      {"a part file renamed to its font name once written",
       nothing,
       [](const fs::path& root, const fs::path&) {
         writeFile(root / "c.ttf.part");
         fs::rename(root / "c.ttf.part", root / "c.ttf");
       },
       {"c.ttf"}},
      {"deleted",
       [](const fs::path& root, const fs::path&) { writeFile(root / "a.ttf"); },
       [](const fs::path& root, const fs::path&) { fs::remove(root / "a.ttf"); },
       {"a.ttf"}},
      {"a link made to a font elsewhere",
       [](const fs::path&, const fs::path& outside) { writeFile(outside / "x.ttf"); },
       [](const fs::path& root, const fs::path& outside) {
         fs::create_symlink(outside / "x.ttf", root / "link.ttf");
       },
       {"link.ttf"}},
      {"folders made after the watch began, and fonts written into them",
       nothing,
       [](const fs::path& root, const fs::path&) {
         fs::create_directories(root / "d" / "e");
         writeFile(root / "d" / "e" / "f.ttf");
       },
       {"d/e/f.ttf"}},
      {"a folder of fonts moved in",
       [](const fs::path&, const fs::path& outside) {
         fs::create_directories(outside / "pack" / "sub");
         writeFile(outside / "pack" / "a.ttf");
         writeFile(outside / "pack" / "sub" / "b.otf");
         writeFile(outside / "pack" / "readme.txt");
       },
       [](const fs::path& root, const fs::path& outside) {
         fs::rename(outside / "pack", root / "pack");
       },
       {"pack/a.ttf", "pack/sub/b.otf"}},
      {"a folder moved out",
       [](const fs::path& root, const fs::path&) {
         fs::create_directories(root / "pack");
         writeFile(root / "pack" / "a.ttf");
       },
       [](const fs::path& root, const fs::path& outside) {
         fs::rename(root / "pack", outside / "pack");
       },
       {"pack"}},
      {"a folder removed with its fonts",
       [](const fs::path& root, const fs::path&) {
         fs::create_directories(root / "d");
         writeFile(root / "d" / "a.ttf");
       },
       [](const fs::path& root, const fs::path&) { fs::remove_all(root / "d"); },
       {"d", "d/a.ttf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::TempDir dir("font-watch");
    const fs::path root = dir.path() / "fonts";
    const fs::path outside = dir.path() / "elsewhere";
    fs::create_directories(root);
    fs::create_directories(outside);
    c.prepare(root, outside);
    Watching watching({root.string()});
    c.act(root, outside);
    std::set<std::string> expected;
    for (const auto& below : c.expected) expected.insert((root / below).string());
    EXPECT_EQ(changesThroughMarker(watching, root), expected);
  }
}

TEST(FontChangeWatcher, AFolderMadeAfterTheWatchBeganIsWatchedItself) {
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "fonts";
  fs::create_directories(root);
  Watching watching({root.string()});
  fs::create_directories(root / "new" / "deeper");
  EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{});
  // Written only once the folder's creation has been seen: it is found by the folder's own
  // watch, not by a look into the folder as it arrived.
  writeFile(root / "new" / "deeper" / "late.ttf");
  EXPECT_EQ(changesThroughMarker(watching, root),
            std::set<std::string>{(root / "new" / "deeper" / "late.ttf").string()});
}

TEST(FontChangeWatcher, AFileWrittenSlowlyIsOneChangeWhenItIsClosed) {
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "fonts";
  fs::create_directories(root);
  Watching watching({root.string()});
  const fs::path slow = root / "slow.ttf";
  {
    std::ofstream out(slow, std::ios::binary);
    out << "first part" << std::flush;
    // Batches come and go while the file is open: it is in none of them.
    EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{});
    out << "second part" << std::flush;
    EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{});
  }
  EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{slow.string()});
}

TEST(FontChangeWatcher, ARootMissingAtFirstIsWatchedOnceItAppearsAndAgainAfterItGoes) {
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "missing" / "parents" / "fonts";
  Watching watching({root.string()});

  fs::create_directories(root);
  writeFile(root / "first.ttf");
  EXPECT_TRUE(watching.changesUntil(root / "first.ttf").contains((root / "first.ttf").string()));

  fs::remove_all(dir.path() / "missing");
  EXPECT_TRUE(watching.changesUntil(root).contains(root.string()));

  // Made elsewhere with a font inside, and moved into place whole.
  const fs::path made = dir.path() / "made";
  fs::create_directories(made / "parents" / "fonts");
  writeFile(made / "parents" / "fonts" / "second.ttf");
  fs::rename(made, dir.path() / "missing");
  EXPECT_TRUE(watching.changesUntil(root / "second.ttf").contains((root / "second.ttf").string()));

  writeFile(root / "third.ttf");
  EXPECT_TRUE(watching.changesUntil(root / "third.ttf").contains((root / "third.ttf").string()));
}

TEST(FontChangeWatcher, WatchesEachRoot) {
  testkit::TempDir dir("font-watch");
  const fs::path system = dir.path() / "system";
  const fs::path user = dir.path() / "user";
  fs::create_directories(system);
  fs::create_directories(user);
  Watching watching({system.string(), user.string()});
  writeFile(system / "a.ttf");
  writeFile(user / "b.ttf");
  const auto seen = watching.changesUntil(user / "b.ttf");
  EXPECT_TRUE(seen.contains((system / "a.ttf").string()));
}

// What the system queues for one watcher at most, when it says.
std::optional<long> queuedEventsLimit() {
  std::ifstream in("/proc/sys/fs/inotify/max_queued_events");
  long limit = 0;
  if (!(in >> limit)) return std::nullopt;
  return limit;
}

TEST(FontChangeWatcher, AnOverflowedQueueIsReportedAndWatchingGoesOn) {
  const auto limit = queuedEventsLimit();
  if (!limit || *limit > 200000) GTEST_SKIP() << "the system's queue is too long to fill here";
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "fonts";
  fs::create_directories(root / "flood");
  Watching watching({root.string()});
  // Nothing reads the queue while the flood is made (the test does not run the watcher), so
  // it overflows: each file queues its creation and its close.
  for (long i = 0; i < *limit / 2 + 64; ++i)
    writeFile(root / "flood" / (std::to_string(i) + ".txt"), "");
  EXPECT_TRUE(watching.overflowReported());

  fs::create_directories(root / "after");
  EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{});
  writeFile(root / "after" / "seen.ttf");
  EXPECT_TRUE(watching.changesUntil(root / "after" / "seen.ttf")
                  .contains((root / "after" / "seen.ttf").string()));
}

}  // namespace
}  // namespace vlet::fontwatch
