// The watcher over real folders, on every host: the changes that count and those that do not,
// folders that arrive and go, roots that appear late.
#include "font_watch/font_change_watcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "font_watch/testing/watching.h"
#include "testing/temp_dir.h"

namespace vlet::fontwatch {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Runs a table of cases, each in a fresh temporary folder. The comparison at the end is of whole
// sets, so a change too many fails a case just as a missing one does.
TEST(FontChangeWatcher, ReportsTheFontFilesThatAppearDisappearOrAreWritten) {
  struct Case {
    const char* name;
    // Runs before the watcher exists, so what it makes is the starting state and must not show up
    // in the result. `outside` is a sibling of the root that is not watched.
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
         // The name contains ".ttf" but does not end in it, so it must not count as a font.
         writeFile(root / "a.ttf.part");
         fs::remove(root / "notes.txt");
       },
       {}},
      {"renamed in",
       [](const fs::path&, const fs::path& outside) { writeFile(outside / "x.ttf"); },
       [](const fs::path& root, const fs::path& outside) {
         // Nothing is written or closed below the root here: the arrival of the name alone has to
         // count.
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
         // The write happens under a name that is not a font's, so only the rename can bring the
         // change, and it is reported under the new name alone.
         writeFile(root / "c.ttf.part");
         fs::rename(root / "c.ttf.part", root / "c.ttf");
       },
       {"c.ttf"}},
      {"deleted",
       [](const fs::path& root, const fs::path&) { writeFile(root / "a.ttf"); },
       [](const fs::path& root, const fs::path&) { fs::remove(root / "a.ttf"); },
       {"a.ttf"}},
      {"folders made after the watch began, and fonts written into them",
       nothing,
       [](const fs::path& root, const fs::path&) {
         // The font may be written before the new folders are themselves watched. Whether it is
         // found by a look into them or by a notification, the set holds it once.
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
         // One rename brings the whole tree, and the system names only `pack`. The fonts are found
         // by walking the folder, which also has to pass over readme.txt.
         fs::rename(outside / "pack", root / "pack");
       },
       {"pack/a.ttf", "pack/sub/b.otf"}},
      {"a folder moved out",
       [](const fs::path& root, const fs::path&) {
         fs::create_directories(root / "pack");
         writeFile(root / "pack" / "a.ttf");
       },
       [](const fs::path& root, const fs::path& outside) {
         // Once moved, the folder can no longer be listed under its old path, so `pack` stands for
         // all it held and pack/a.ttf is not named.
         fs::rename(root / "pack", outside / "pack");
       },
       {"pack"}},
      {"a folder removed with its fonts",
       [](const fs::path& root, const fs::path&) {
         // Unlike a move, a recursive removal deletes the font and then the folder, so both paths
         // are expected.
         fs::create_directories(root / "d");
         writeFile(root / "d" / "a.ttf");
       },
       [](const fs::path& root, const fs::path&) { fs::remove_all(root / "d"); },
       {"d", "d/a.ttf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before `watching` and so destroyed after it: the watcher is gone before the folder
    // object is.
    testkit::TempDir dir("font-watch");
    const fs::path root = dir.path() / "fonts";
    const fs::path outside = dir.path() / "elsewhere";
    fs::create_directories(root);
    fs::create_directories(outside);
    c.prepare(root, outside);
    // The constructor returns once watching has begun, so `act` cannot run ahead of the watch.
    Watching watching({pathText(root)});
    c.act(root, outside);
    std::set<std::string> expected;
    // Joins the root and gives the host's separators: "d/e/f.ttf" becomes d\e\f.ttf below the root
    // on Windows.
    for (const auto& below : c.expected) expected.insert(pathText(root / below));
    EXPECT_EQ(changesThroughMarker(watching, root), expected);
  }
}

TEST(FontChangeWatcher, AFolderMadeAfterTheWatchBeganIsWatchedItself) {
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "fonts";
  fs::create_directories(root);
  Watching watching({pathText(root)});
  fs::create_directories(root / "new" / "deeper");
  // Empty folders are no change in themselves. Waiting for the marker also makes the watcher work
  // through their creation before the next write.
  EXPECT_EQ(changesThroughMarker(watching, root), std::set<std::string>{});
  // Written only once the folder's creation has been seen: it is found by the folder's own
  // watch, not by a look into the folder as it arrived.
  writeFile(root / "new" / "deeper" / "late.ttf");
  EXPECT_EQ(changesThroughMarker(watching, root),
            std::set<std::string>{pathText(root / "new" / "deeper" / "late.ttf")});
}

TEST(FontChangeWatcher, ARootMissingAtFirstIsWatchedOnceItAppears) {
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "missing" / "parents" / "fonts";
  // Neither the root nor its two parents exist yet, so the watch has to start from a folder
  // further up.
  Watching watching({pathText(root)});

  fs::create_directories(root);
  writeFile(root / "first.ttf");
  // Asks only that the font be among the changes, since the root's own arrival may be reported
  // with it.
  EXPECT_TRUE(watching.changesUntil(root / "first.ttf").contains(pathText(root / "first.ttf")));
  writeFile(root / "second.ttf");
  // The earlier batches were cleared by the previous call, so equality also requires that
  // first.ttf is not reported again.
  EXPECT_EQ(changesThroughMarker(watching, root),
            std::set<std::string>{pathText(root / "second.ttf")});
}

TEST(FontChangeWatcher, ARootMovedIntoPlaceWholeBringsItsFonts) {
  testkit::TempDir dir("font-watch");
  const fs::path root = dir.path() / "missing" / "fonts";
  Watching watching({pathText(root)});
  // Built under another name and then renamed, so the root and its font appear in one step, with
  // no notification for either by name.
  const fs::path made = dir.path() / "made";
  fs::create_directories(made / "fonts");
  writeFile(made / "fonts" / "inside.ttf");
  fs::rename(made, dir.path() / "missing");
  EXPECT_TRUE(watching.changesUntil(root / "inside.ttf").contains(pathText(root / "inside.ttf")));
  // Shows that the root is now watched, not just looked through once when it appeared.
  writeFile(root / "later.ttf");
  EXPECT_TRUE(watching.changesUntil(root / "later.ttf").contains(pathText(root / "later.ttf")));
}

TEST(FontChangeWatcher, WatchesEachRoot) {
  testkit::TempDir dir("font-watch");
  const fs::path system = dir.path() / "system";
  const fs::path user = dir.path() / "user";
  fs::create_directories(system);
  fs::create_directories(user);
  Watching watching({pathText(system), pathText(user)});
  writeFile(system / "a.ttf");
  writeFile(user / "b.ttf");
  // Gathers every batch up to the one naming b.ttf, so a.ttf is found whether it came in the same
  // batch or an earlier one.
  const auto seen = watching.changesUntil(user / "b.ttf");
  EXPECT_TRUE(seen.contains(pathText(system / "a.ttf")));
}

}  // namespace
}  // namespace vlet::fontwatch
