#include "font_records/style_names.h"

#include <gtest/gtest.h>

namespace vlet::records {
namespace {

TEST(makeStyleNames, StyleWords) {
  struct Case {
    std::int64_t width, weight, slant;
    std::string_view style;
  };
  const Case cases[] = {
      {5, 400, 0, "Regular"},
      {5, 700, 1, "Bold Italic"},
      {3, 700, 2, "Condensed Bold Oblique"},
      {7, 400, 0, "Expanded"},
      {5, 400, 1, "Italic"},
      {1, 100, 0, "UltraCondensed Thin"},
      {9, 900, 0, "UltraExpanded Black"},
      {5, 450, 0, "Normal"},
      {5, 401, 0, "Normal"},
      {5, 399, 0, "Light"},
      {5, 999, 0, "Black"},
      {5, 1000, 0, "ExtraBlack"},
      {5, 1099, 0, "ExtraBlack"},
      // Entry 0 is a single space, not an empty word.
      {0, 400, 0, " "},
      {0, 700, 0, "  Bold"},
      {5, 99, 0, " "},
      {5, -99, 1, "  Italic"},
      {5, 0, 0, " "},
      // Outside the tables: no word, never a failure.
      {10, 400, 0, "Regular"},
      {-1, 700, 0, "Bold"},
      {5, -100, 0, "Regular"},
      {5, 1100, 1, "Italic"},
      {5, INT64_MIN, 0, "Regular"},
      {5, 400, 3, "Regular"},
      {3, 400, -1, "Condensed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.weight << " " << c.slant);
    StyleNames names = makeStyleNames("A-B", "a.ttf", "A", FontStretch{c.width},
                                      FontWeight{c.weight}, FontSlant{c.slant});
    EXPECT_EQ(names.Style, c.style);
  }
}

TEST(makeStyleNames, FontNameDropsTheLastExtension) {
  struct Case {
    std::string_view fileName, fontName;
  };
  const Case cases[] = {
      {"gothic.ttf", "gothic"},
      {"GOTHIC.TTF", "GOTHIC"},
      {"a.b.ttf", "a.b"},
      {".ttf", ""},
      {"font.", "font"},
      {"NoDot", "NoDot"},
      {"dir.d/font", "dir.d/font"},
      {"dir.d\\font", "dir.d\\font"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    StyleNames names =
        makeStyleNames("P", c.fileName, "F", FontStretch{5}, FontWeight{400}, FontSlant{0});
    EXPECT_EQ(names.FontName, c.fontName);
  }
}

TEST(makeStyleNames, FallbackStyleFromPostScriptName) {
  struct Case {
    std::string_view postScript, family, fallbackStyle;
  };
  const Case cases[] = {
      {"Gothic-Bold", "Gothic", "Bold"},
      {"Gothic-Italic", "Gothic", "Ital"},  // the family is a set: trailing 'c', 'i' go too
      {"Gothic", "Gothic", "Regular"},
      {"X-Bold-", "X", "Bold-"},  // only leading hyphens go
      {"Gothic- Bold", "Gothic", "Bold"},
      {"Gothic -Bold", "Gothic", "-Bold"},  // hyphens go before white space
      {"", "Gothic", "Regular"},
      {"--Bold ", "", "Bold"},  // empty family: only hyphens and spaces
      {"Arial", "", "Arial"},
      {"BoldXYZ", "ZYX", "Bold"},  // order within the family does not matter
      {"\xE3\x82\xB4"
       "Bold\xE3\x82\xB4",
       "\xE3\x82\xB4", "Bold"},                                // code points, not bytes
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA8", "\xC3\xA9t\xC3\xA9"},  // shared lead byte only
      {"F\xC2\xA0\xE3\x80\x80"
       "Bold\xE2\x80\xA9",
       "F", "Bold"},  // Unicode white space
      {"F\xE2\x80\x8B"
       "Bold",
       "F",
       "\xE2\x80\x8B"
       "Bold"},  // U+200B is not white space
      {"\xFF"
       "Bold\xFE",
       "\xFE", "Bold"},  // ill-formed bytes are U+FFFD each
      {"a\xFF"
       "b",
       "ab", "\xFF"},  // the middle keeps its raw bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.postScript));
    StyleNames names = makeStyleNames(c.postScript, "f.ttf", c.family, FontStretch{5},
                                      FontWeight{400}, FontSlant{0});
    EXPECT_EQ(names.FallbackStyle, c.fallbackStyle);
  }
}

TEST(AddStyle, JoinsWithOneSpace) {
  struct Case {
    std::string_view style, word, out;
  };
  const Case cases[] = {
      {"", "", ""},   {"Bold", "", "Bold"}, {"", "Bold", "Bold"}, {"Bold", "Italic", "Bold Italic"},
      {"", " ", " "}, {" ", " ", "   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.style) + " + " + testing::PrintToString(c.word));
    EXPECT_EQ(addStyle(std::string(c.style), c.word), c.out);
  }
}

}  // namespace
}  // namespace vlet::records
