#include "base/utf16_windows.h"

#include <gtest/gtest.h>

#include <string>

namespace vlet {
namespace {

TEST(Utf16, WellFormedTextRoundTrips) {
  struct Case {
    std::string utf8;
    std::wstring utf16;
  };
  const Case cases[] = {
      {"", L""},
      {"Arial.ttf", L"Arial.ttf"},
      {"\xC3\x89t\xC3\xA9", L"\u00C9t\u00E9"},
      {"\xE4\xB8\xAD\xE6\x96\x87", L"\u4E2D\u6587"},
      {"\xF0\x90\x90\x80", L"\xD801\xDC00"},  // one code point, two UTF-16 units
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.utf8));
    EXPECT_EQ(toUtf16(c.utf8), c.utf16);
    EXPECT_EQ(toUtf8(c.utf16), c.utf8);
  }
}

// Ill-formed text becomes U+FFFD, which names no file that exists under the ill-formed name.
TEST(Utf16, IllFormedTextBecomesReplacementCharacters) {
  EXPECT_EQ(toUtf16("a\xFF"
                    "b"),
            L"a\uFFFDb");
  EXPECT_EQ(toUtf16("\xC3"), L"\uFFFD");
  EXPECT_EQ(toUtf8(L"\xD800"), "\xEF\xBF\xBD");
  EXPECT_EQ(toUtf8(std::wstring(L"a\xDC00")), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vlet
