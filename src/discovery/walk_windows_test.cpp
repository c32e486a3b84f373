// The walk on Windows: links and junctions are entries, never entered; roots written with either
// separator; hidden and system files visited like any other.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/utf16_windows.h"
#include "discovery/test_tree.h"
#include "discovery/walk.h"

namespace vlet::discovery {
namespace {

using testing_support::LinkTree;
using testing_support::recordWalk;
using testing_support::TempTree;

TEST(Walk, NeverFollowsLinksBelowTheRoot) {
  LinkTree links;
  EXPECT_EQ(recordWalk(links.path("win/Fonts"), links.root()),
            (std::vector<std::string>{"D ~/win/Fonts", "F ~/win/Fonts/d.ttf", "F ~/win/Fonts/dlink",
                                      "F ~/win/Fonts/link.ttf", "F ~/win/Fonts/real.ttf"}));
}

TEST(Walk, FollowsARootThatLinksToADirectory) {
  LinkTree links;
  EXPECT_EQ(recordWalk(links.path("local/Microsoft/Windows/Fonts"), links.root()),
            (std::vector<std::string>{"D ~/local/Microsoft/Windows/Fonts",
                                      "F ~/local/Microsoft/Windows/Fonts/a.ttf",
                                      "F ~/local/Microsoft/Windows/Fonts/sub"}));
  EXPECT_EQ(recordWalk(links.path("win/Fonts/link.ttf"), links.root()),
            (std::vector<std::string>{"F ~/win/Fonts/link.ttf"}));
}

// A root may use '/' or '\' and end in either; it is reported as given, and the paths below it
// use '\' alone.
TEST(Walk, RootWithEitherSeparator) {
  TempTree tree;
  tree.add("f/sub/a.ttf");
  std::string root = tree.root() + "/f/";
  std::vector<std::string> lines;
  ASSERT_TRUE(walk(root, [&](const WalkEntry& entry) {
    lines.emplace_back(entry.path);
    return WalkStep::kContinue;
  }));
  EXPECT_EQ(lines, (std::vector<std::string>{root, tree.path("f/sub"), tree.path("f/sub/a.ttf")}));
}

TEST(Walk, VisitsHiddenAndSystemFiles) {
  TempTree tree;
  tree.add("f/hidden.ttf");
  tree.add("f/system/a.ttf");
  for (auto name : {"f/hidden.ttf", "f/system"}) {
    ASSERT_TRUE(::SetFileAttributesW(toUtf16(tree.path(name)).c_str(),
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  }
  EXPECT_EQ(recordWalk(tree.path("f"), tree.root()),
            (std::vector<std::string>{"D ~/f", "F ~/f/hidden.ttf", "D ~/f/system",
                                      "F ~/f/system/a.ttf"}));
}

}  // namespace
}  // namespace vlet::discovery
