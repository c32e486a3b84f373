#include "discovery/walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

using testing_support::recordWalk;
using testing_support::TempTree;

TEST(Walk, VisitsRootFirstThenSortedNamesDepthFirst) {
  TempTree tree;
  for (auto name : {"f/b.ttf", "f/a.otf", "f/A.ttf", "f/Sub/c.ttf", "f/Sub/Deeper/d.ttf",
                    "f/fonts.ttf/e.ttf", "f/Z/"}) {
    tree.add(name);
  }
  EXPECT_EQ(recordWalk(tree.path("f"), tree.root()),
            (std::vector<std::string>{"D ~/f", "F ~/f/A.ttf", "D ~/f/Sub", "D ~/f/Sub/Deeper",
                                      "F ~/f/Sub/Deeper/d.ttf", "F ~/f/Sub/c.ttf", "D ~/f/Z",
                                      "F ~/f/a.otf", "F ~/f/b.ttf", "D ~/f/fonts.ttf",
                                      "F ~/f/fonts.ttf/e.ttf"}));
}

// Names sort by the bytes of their UTF-8 text, whatever order the host keeps them in: é
// (C3 A9) before the fullwidth Ａ (EF BC A1) before Deseret 𐐀 (F0 90 90 80), although UTF-16
// puts 𐐀 (D801 DC00) before Ａ (FF21).
TEST(Walk, SortsNamesByTheirUtf8Bytes) {
  TempTree tree;
  for (auto name : {"f/\xF0\x90\x90\x80.ttf", "f/\xEF\xBC\xA1.ttf", "f/\xC3\xA9.ttf", "f/z.ttf",
                    "f/_.ttf", "f/B.ttf"}) {
    tree.add(name);
  }
  EXPECT_EQ(recordWalk(tree.path("f"), tree.root()),
            (std::vector<std::string>{"D ~/f", "F ~/f/B.ttf", "F ~/f/_.ttf", "F ~/f/z.ttf",
                                      "F ~/f/\xC3\xA9.ttf", "F ~/f/\xEF\xBC\xA1.ttf",
                                      "F ~/f/\xF0\x90\x90\x80.ttf"}));
}

TEST(Walk, ReportsRootAsGivenAndJoinsChildrenCleanly) {
  TempTree tree;
  tree.add("f/a.ttf");
  EXPECT_EQ(recordWalk(tree.path("f//."), tree.root()),
            (std::vector<std::string>{"D ~/f//.", "F ~/f/a.ttf"}));
}

TEST(Walk, MissingRootIsOneError) {
  TempTree tree;
  EXPECT_EQ(recordWalk(tree.path("none"), tree.root()), (std::vector<std::string>{"E ~/none"}));
}

TEST(Walk, RootThatIsAFileIsOneEntry) {
  TempTree tree;
  tree.add("a.ttf");
  EXPECT_EQ(recordWalk(tree.path("a.ttf"), tree.root()), (std::vector<std::string>{"F ~/a.ttf"}));
}

TEST(Walk, StopEndsTheWholeWalk) {
  TempTree tree;
  tree.add("f/a/x.ttf");
  tree.add("f/a/y.ttf");
  tree.add("f/b.ttf");
  EXPECT_EQ(recordWalk(tree.path("f"), tree.root(), 3),
            (std::vector<std::string>{"D ~/f", "D ~/f/a", "F ~/f/a/x.ttf"}));
}

// Deeper than the levels whose directories stay open, so the deepest are opened by full path.
TEST(Walk, HasNoDepthLimit) {
  TempTree tree;
  std::string relative = "f";
  for (int level = 0; level < 80; ++level) relative += "/d";
  tree.add(relative + "/deep.ttf");
  tree.add("f/z.ttf");
  std::vector<std::string> lines = recordWalk(tree.path("f"), tree.root());
  ASSERT_EQ(lines.size(), 83u);
  EXPECT_EQ(lines[81], "F ~/" + relative + "/deep.ttf");
  EXPECT_EQ(lines[82], "F ~/f/z.ttf");
}

}  // namespace
}  // namespace vlet::discovery
