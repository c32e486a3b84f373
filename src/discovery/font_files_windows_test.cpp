// The listing on Windows: links listed as files and never entered, a linked font directory
// entered, and font directories given with either separator listed with '\'.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/font_files.h"
#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

TEST(FindFont, ListListsLinksAsFilesAndEntersALinkedFontDirectory) {
  testing_support::LinkTree links;
  EXPECT_EQ(*listFontFiles(), (std::vector<std::string>{
                                  links.path("win/Fonts/d.ttf"), links.path("win/Fonts/link.ttf"),
                                  links.path("win/Fonts/real.ttf"),
                                  links.path("local/Microsoft/Windows/Fonts/a.ttf")}));
}

TEST(FindFont, ListWritesPathsWithBackslashes) {
  testing_support::TempTree tree;
  tree.add("win/Fonts/Sub/a.ttf");
  tree.add("local/Microsoft/Windows/Fonts/b.otf");
  testkit::ScopedEnv windir("windir", tree.root() + "/win/");
  testkit::ScopedEnv localAppData("localappdata", tree.root() + "\\local\\");
  EXPECT_EQ(*listFontFiles(),
            (std::vector<std::string>{tree.root() + "\\win\\Fonts\\Sub\\a.ttf",
                                      tree.root() + "\\local\\Microsoft\\Windows\\Fonts\\b.otf"}));
}

}  // namespace
}  // namespace vlet::discovery
