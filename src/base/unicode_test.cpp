#include "base/unicode.h"

#include <gtest/gtest.h>

namespace vlet::unicode {
namespace {

TEST(Unicode, DecodeFirstAndLast) {
  struct Case {
    std::string_view text;
    Decoded first, last;
  };
  const Case cases[] = {
      {"a", {'a', 1}, {'a', 1}},
      {"\xC3\xA9x", {0xE9, 2}, {'x', 1}},
      {"x\xE2\x80\xA8", {'x', 1}, {0x2028, 3}},
      {"\xF0\x9F\x98\x80", {0x1F600, 4}, {0x1F600, 4}},
      {"\xFF", {kReplacement, 1}, {kReplacement, 1}},
      {"\xC3", {kReplacement, 1}, {kReplacement, 1}},          // truncated
      {"\xC0\xAF", {kReplacement, 1}, {kReplacement, 1}},      // overlong slash
      {"\xED\xA0\x80", {kReplacement, 1}, {kReplacement, 1}},  // surrogate
      {"a\x80", {'a', 1}, {kReplacement, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    Decoded first = decodeFirst(c.text);
    Decoded last = decodeLast(c.text);
    EXPECT_EQ(first.codePoint, c.first.codePoint);
    EXPECT_EQ(first.length, c.first.length);
    EXPECT_EQ(last.codePoint, c.last.codePoint);
    EXPECT_EQ(last.length, c.last.length);
  }
}

TEST(Unicode, LowerSimple) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"ARIAL.TTF", "arial.ttf"},
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},  // ÉTÉ
      {"\xCE\xA3", "\xCF\x83"},                    // Σ to σ, never final sigma
      {"\xE1\xBA\x9E", "\xC3\x9F"},                // ẞ to ß (simple mapping)
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},  // invalid byte becomes U+FFFD
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(toLowerSimple(c.in), c.out);
  }
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

// Unicode's simple lower-case mapping, as both hosts must apply it to font names: each host has
// its own source of the mapping (utf8proc on POSIX, a table made from it on Windows), and a name
// must fold the same on both.
TEST(Unicode, LowerSimpleBeyondAscii) {
  struct Case {
    const char* what;
    std::u32string_view in, out;
  };
  const Case cases[] = {
      {"Greek", U"\u0391\u0398\u0397\u039D\u0391.TTF", U"\u03B1\u03B8\u03B7\u03BD\u03B1.ttf"},
      {"capital sigma, never final sigma", U"\u03A3\u03C2", U"\u03C3\u03C2"},
      {"Greek with prosgegrammeni", U"\u1F88", U"\u1F80"},
      {"Cyrillic", U"\u041C\u041E\u0421\u041A\u0412\u0410 \u0401",
       U"\u043C\u043E\u0441\u043A\u0432\u0430 \u0451"},
      {"dotted capital I to a plain i, in no locale's way", U"\u0130STANBUL", U"istanbul"},
      {"dotless small i stays", U"\u0131", U"\u0131"},
      {"capital sharp s to sharp s", U"STRA\u1E9EE", U"stra\u00DFe"},
      {"titlecase digraph", U"\u01C5", U"\u01C6"},
      {"Kelvin and ohm signs", U"\u212A\u2126", U"k\u03C9"},
      {"Armenian", U"\u053F", U"\u056F"},
      {"Georgian Mtavruli", U"\u1C90\u1CBF", U"\u10D0\u10FF"},
      {"Georgian Asomtavruli", U"\u10A0", U"\u2D00"},
      {"Cherokee", U"\u13A0", U"\uAB70"},
      {"circled and fullwidth letters", U"\u24B6\uFF21", U"\u24D0\uFF41"},
      {"Deseret, past 16 bits", U"\U00010400", U"\U00010428"},
      {"Old Hungarian", U"\U00010C80", U"\U00010CC0"},
      {"Adlam", U"\U0001E900", U"\U0001E922"},
      {"letters without case", U"\u4E2D\u6587 \u0628", U"\u4E2D\u6587 \u0628"},
      {"lower case already", U"\U00010428\u00DF\u03C9", U"\U00010428\u00DF\u03C9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(toLowerSimple(utf8(c.in)), utf8(c.out));
  }
}

}  // namespace
}  // namespace vlet::unicode
