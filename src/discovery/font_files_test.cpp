#include "discovery/font_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "discovery/font_lookup.h"
#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

using Fixture = testing::FontTree;

TEST(FindFont, IsFontFile) {
  struct Case {
    std::string_view text;
    bool font;
  };
  const Case cases[] = {
      {"ARIAL.TTF", true},
      {"Font.TtC", true},
      {"x.OTF", true},
      {".ttf", true},
      {"/usr/share/fonts/truetype/Arial.ttf", true},
      {"C:\\Windows\\Fonts\\x.OTF", true},
      {"\xC3\x89T\xC3\x89.TTC", true},
      {"arial.ttf.bak", false},
      {"arial.ttf ", false},
      {"ttf", false},
      {"", false},
      {"/usr/share/fonts/ab", false},
      {"arial.woff", false},
      {"arial.fon", false},
      {"arial\xE2\x80\xA4ttf", false},  // one dot leader, not a dot
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(isFontFile(c.text), c.font);
  }
}

TEST(FindFont, ListWalksSystemThenUser) {
  Fixture f;
  f.add({"S:b.ttf", "S:a.otf", "S:A.ttf", "S:Sub/c.ttf", "S:fonts.ttf/e.TTC", "S:readme.txt",
         "S:Arial.TTF", "U:b.ttf", "U:x.ttc", "T:elsewhere/z.ttf"});
  f.tree.symlink(f.tree.path("elsewhere/z.ttf"), "win/Fonts/link.ttf");
  f.tree.symlink(f.tree.path("elsewhere"), "win/Fonts/dirlink.ttf");
  const std::string s = f.dirs.system, u = f.dirs.user;
  EXPECT_EQ(*listFontFiles(), (std::vector<std::string>{
                                  s + "/A.ttf", s + "/Arial.TTF", s + "/Sub/c.ttf", s + "/a.otf",
                                  s + "/b.ttf", s + "/dirlink.ttf", s + "/fonts.ttf/e.TTC",
                                  s + "/link.ttf", u + "/b.ttf", u + "/x.ttc"}));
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

TEST(FindFont, ListWithoutFontDirectoriesIsEmpty) {
  Fixture f;
  EXPECT_EQ(*listFontFiles(), std::vector<std::string>{});
}

// Without descriptors the walk sees nothing; that must not read as "no fonts installed".
TEST(FindFont, RunningOutOfDescriptorsIsAnErrorNotAnEmptyAnswer) {
  Fixture f;
  f.add({"S:a.ttf", "U:b.ttf"});
  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  auto listed = listFontFiles();
  auto found = Find("b.ttf");
  for (int fd : held) ::close(fd);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(listed.error().text, "open " + f.dirs.system + ": Too many open files");
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(found.error().text, "open " + f.dirs.system + ": Too many open files");
}

// A FIFO or a device named like a font is no font file, so its full path is searched by its
// last element like any other name: here a real font file of that name comes first.

}  // namespace
}  // namespace vlet::discovery
