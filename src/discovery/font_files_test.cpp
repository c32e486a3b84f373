#include "discovery/font_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

using Fixture = testing_support::FontTree;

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
  EXPECT_EQ(*listFontFiles(), f.resolve({"S:A.ttf", "S:Arial.TTF", "S:Sub/c.ttf", "S:a.otf",
                                         "S:b.ttf", "S:fonts.ttf/e.TTC", "U:b.ttf", "U:x.ttc"}));
}

TEST(FindFont, ListWithoutFontDirectoriesIsEmpty) {
  Fixture f;
  EXPECT_EQ(*listFontFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vlet::discovery
