// What only POSIX hosts tell or let a test bring about: links, a file's close, an overflowed
// queue of notifications.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "font_watch/font_change_watcher.h"
#include "font_watch/testing/watching.h"
#include "testing/temp_dir.h"

namespace vlet::fontwatch {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

TEST(FontChangeWatcher, ALinkMadeToAFontIsAChange) {
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "fonts";
  fs::create_directories(root);
  writeFile(dir.path() / "x.ttf");
  Watching watching({pathText(root)});
  fs::create_symlink(dir.path() / "x.ttf", root / "link.ttf");
  EXPECT_EQ(changesThroughMarker(watching, root),
            std::set<std::string>{pathText(root / "link.ttf")});
}

// Under Wine, removing a folder that a read of its changes waits on does not end; on POSIX
// hosts the root's going is reported, and the root is watched for again.
TEST(FontChangeWatcher, ARootThatGoesIsAChangeAndIsWatchedForAgain) {
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "missing" / "parents" / "fonts";
  fs::create_directories(root);
  Watching watching({pathText(root)});

  fs::remove_all(dir.path() / "missing");
  EXPECT_TRUE(watching.changesUntil(root).contains(pathText(root)));

  fs::create_directories(root);
  writeFile(root / "again.ttf");
  EXPECT_TRUE(watching.changesUntil(root / "again.ttf").contains(pathText(root / "again.ttf")));
}

TEST(FontChangeWatcher, AFileWrittenSlowlyIsOneChangeWhenItIsClosed) {
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "fonts";
  fs::create_directories(root);
  Watching watching({pathText(root)});
  const fs::path slow = root / "slow.ttf";
  {
    std::ofstream out(slow, std::ios::binary);
    out << "first part" << std::flush;
    // Batches come and go while the file is open: it is in none of them.
    EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{});
    out << "second part" << std::flush;
    EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{});
  }
  EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{pathText(slow)});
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
  Watching watching({pathText(root)});
  // Nothing reads the queue while the flood is made (the test does not run the watcher), so
  // it overflows: each file queues its creation and its close.
  for (long i = 0; i < *limit / 2 + 64; ++i)
    writeFile(root / "flood" / (std::to_string(i) + ".txt"), "");
  EXPECT_TRUE(watching.overflowReported());

  fs::create_directories(root / "after");
  EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{});
  writeFile(root / "after" / "seen.ttf");
  EXPECT_TRUE(watching.changesUntil(root / "after" / "seen.ttf")
                  .contains(pathText(root / "after" / "seen.ttf")));
}

}  // namespace
}  // namespace vlet::fontwatch
