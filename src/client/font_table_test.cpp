#include "client/font_table.h"

#include <gtest/gtest.h>

namespace vlet::client {
namespace {

TEST(FontTable, SortedAlignedAndNamed) {
  // Out of order on purpose, with a non-ASCII family (two bytes for one character) and values
  // outside the named ranges.
  const std::string json =
      R"([{"PostScript":"B-Bold","FileName":"b-bold.ttf","FontName":"b-bold","FamilyName":"Beta","Stretch":5,"Weight":700,"Slant":0,"Style":"Bold","Path":"/f/b-bold.ttf"},)"
      R"({"PostScript":"A-It","FileName":"a.otf","FontName":"a","FamilyName":"Ålpha","Stretch":3,"Weight":400,"Slant":1,"Style":"Condensed Italic","Path":"/f/a.otf"},)"
      R"({"PostScript":"B-Reg","FileName":"b.ttc","FontName":"b","FamilyName":"Beta","Stretch":12,"Weight":1000,"Slant":2,"Style":"Black Oblique","Path":"/f/b.ttc"},)"
      R"({"PostScript":"A","FileName":"a2.ttf","FontName":"a2","FamilyName":"Beta","Stretch":9,"Weight":100,"Slant":7,"Style":"Bold","Path":"/f/a2.ttf"}])";
  auto rows = parseFontList(json);
  ASSERT_TRUE(rows) << rows.error().text;
  EXPECT_EQ(formatFontTable(*rows),
            "FAMILY  STYLE             WEIGHT  WIDTH           SLANT    FILE\n"
            "Beta    Black Oblique     1000    12              oblique  b.ttc\n"
            "Beta    Bold              100     ultra-expanded  7        a2.ttf\n"
            "Beta    Bold              700     normal          upright  b-bold.ttf\n"
            "Ålpha   Condensed Italic  400     condensed       italic   a.otf\n");
}

TEST(FontTable, EmptyListGivesTheHeaderAlone) {
  auto rows = parseFontList("[]");
  ASSERT_TRUE(rows);
  EXPECT_EQ(formatFontTable(*rows), "FAMILY  STYLE  WEIGHT  WIDTH  SLANT  FILE\n");
}

TEST(FontTable, MalformedListsAreRefused) {
  struct Case {
    std::string json;
    std::string error;
  };
  const Case cases[] = {
      {"", "read font list: not JSON"},
      {"[{\"FamilyName\":", "read font list: not JSON"},
      {"{}", "read font list: not an array"},
      {"[1]", "read font list: record 1 is not an object"},
      {R"([{"FamilyName":"A","Style":"R","FileName":"a","Weight":400,"Stretch":5,"Slant":0},)"
       R"({"FamilyName":"A","Style":"R","FileName":"a","Weight":"400","Stretch":5,"Slant":0}])",
       "read font list: record 2 lacks Weight"},
      {R"([{"Style":"R","FileName":"a","Weight":400,"Stretch":5,"Slant":0}])",
       "read font list: record 1 lacks FamilyName"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto rows = parseFontList(c.json);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().text, c.error);
  }
}

}  // namespace
}  // namespace vlet::client
