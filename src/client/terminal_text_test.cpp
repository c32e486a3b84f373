#include "client/terminal_text.h"

#include <gtest/gtest.h>

#include "client/font_table.h"

namespace vlet::client {
namespace {

TEST(TerminalText, ControlCharactersAreWrittenOut) {
  struct Case {
    std::string name, text, shown;
  };
  const Case cases[] = {
      {"plain", "Fixture Sans", "Fixture Sans"},
      {"non-ASCII letters", "Ålpha 東京 \xF0\x9F\x98\x80", "Ålpha 東京 \xF0\x9F\x98\x80"},
      {"title sequence", "\x1b]0;owned\x07Sans", "\\x1b]0;owned\\x07Sans"},
      {"clear screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
      {"line breaks and tab", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
      {"delete", "a\x7f", "a\\x7f"},
      {"C1 control sequence introducer", "a\xC2\x9B" "2J", "a\\u009b2J"},
      {"lone byte", "a\x9b" "2J", "a\\x9b2J"},
      {"overlong escape", "\xC0\x9B", "\\xc0\\x9b"},
      {"cut sequence", "\xE6\x9D", "\\xe6\\x9d"},
      {"surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"backslash stays", "a\\b", "a\\b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminalText(c.text), c.shown);
  }
}

// A family named with escape sequences reaches the table written out, and the columns are
// aligned on what is shown.
TEST(TerminalText, TheFontTableShowsNamesEscaped) {
  auto rows = parseFontList(
      R"([{"FamilyName":"\u001b]0;x\u0007A","Style":"R\u001b[2J","FileName":"a\u009b.ttf",)"
      R"("Weight":400,"Stretch":5,"Slant":0}])");
  ASSERT_TRUE(rows) << rows.error().text;
  EXPECT_EQ(formatFontTable(*rows),
            "FAMILY         STYLE     WEIGHT  WIDTH   SLANT    FILE\n"
            "\\x1b]0;x\\x07A  R\\x1b[2J  400     normal  upright  a\\u009b.ttf\n");
}

}  // namespace
}  // namespace vlet::client
