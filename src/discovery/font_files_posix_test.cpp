// The listing's rules about links and descriptors, which tests can set up on POSIX hosts only.
#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "discovery/font_files.h"
#include "discovery/font_lookup.h"
#include "discovery/test_tree.h"
#include "testing/descriptors_exhausted_posix.h"

namespace vlet::discovery {
namespace {

using Fixture = testing_support::FontTree;

// Links are listed by their own names when those name font files, whatever they lead to, and
// never entered.
TEST(FindFont, ListListsLinksAsFiles) {
  Fixture f;
  f.add({"S:b.ttf", "T:elsewhere/z.ttf"});
  f.tree.symlink(f.tree.path("elsewhere/z.ttf"), "win/Fonts/link.ttf");
  f.tree.symlink(f.tree.path("elsewhere"), "win/Fonts/dirlink.ttf");
  EXPECT_EQ(*listFontFiles(), f.resolve({"S:b.ttf", "S:dirlink.ttf", "S:link.ttf"}));
}

// A font directory that links to a directory elsewhere (a synced folder) is listed through
// the link; a link to a directory inside it is still not entered.
TEST(FindFont, ListEntersALinkedFontDirectory) {
  Fixture f;
  f.add({"T:real/a.ttf", "T:other/c.ttf", "U:b.ttf"});
  f.tree.symlink(f.tree.path("real"), "win/Fonts");
  f.tree.symlink(f.tree.path("other"), "real/sub");
  EXPECT_EQ(*listFontFiles(),
            (std::vector<std::string>{f.dirs.system + "/a.ttf", f.dirs.user + "/b.ttf"}));
}

// Without descriptors the walk sees nothing; that must not read as "no fonts installed".
TEST(FindFont, RunningOutOfDescriptorsIsAnErrorNotAnEmptyAnswer) {
  Fixture f;
  f.add({"S:a.ttf", "U:b.ttf"});
  auto [listed, found] = [] {
    const testkit::DescriptorsExhausted exhausted;
    return std::pair(listFontFiles(), findFontFile("b.ttf"));
  }();
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(listed.error().code, std::errc::too_many_files_open);
  EXPECT_TRUE(listed.error().text.starts_with("open " + f.dirs.system + ": "))
      << listed.error().text;
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(found.error().code, std::errc::too_many_files_open);
  EXPECT_TRUE(found.error().text.starts_with("open " + f.dirs.system + ": ")) << found.error().text;
}

}  // namespace
}  // namespace vlet::discovery
