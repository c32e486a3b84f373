// UTF-16BE and Macintosh Roman decoding, including damaged UTF-16.
#include "fontset/text_decode.h"

#include <gtest/gtest.h>

#include <string>

namespace vlet::fontset {
namespace {

Bytes bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(TextDecodeTest, Utf16BigEndian) {
  struct Case {
    const char* what;
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"ascii", std::string("\0A\0b", 4), "Ab"},
      {"two and three byte forms", std::string("\x00\xE9\x20\xAC", 4), "\u00e9\u20ac"},
      {"surrogate pair", std::string("\xD8\x3D\xDE\x00", 4), "\U0001F600"},
      {"lone high surrogate before a letter", std::string("\xD8\x3D\0A", 4), "\uFFFDA"},
      {"high surrogate at the end", std::string("\0A\xDB\xFF", 4), "A\uFFFD"},
      {"lone low surrogate", std::string("\xDC\x00\0A", 4), "\uFFFDA"},
      {"two high surrogates then a low one", std::string("\xD8\x00\xD8\x3D\xDE\x00", 6),
       "\uFFFD\U0001F600"},
      {"odd final byte", std::string("\0A\0", 3), "A\uFFFD"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf16BeToUtf8(bytesOf(c.in)), c.want);
  }
}

TEST(TextDecodeTest, MacRoman) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"Plain ASCII ~", "Plain ASCII ~"},     {"Caf\x8e", "Caf\u00e9"},
      {"\x80\x9f", "\u00c4\u00fc"},           {"\xa5\xca\xdb", "\u2022\u00a0\u20ac"},
      {"\xde\xf0\xff", "\ufb01\uf8ff\u02c7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(macRomanToUtf8(bytesOf(c.in)), c.want);
  }
}

}  // namespace
}  // namespace vlet::fontset
