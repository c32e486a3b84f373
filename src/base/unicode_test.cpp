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

}  // namespace
}  // namespace vlet::unicode
