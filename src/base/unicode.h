// UTF-8 decoding with the replacement rules the service needs, and Unicode simple
// lower-casing and white space. A byte that is not part of well-formed UTF-8 decodes as
// U+FFFD and counts as one byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8_encode.h"

namespace vlet::unicode {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t codePoint;
  std::size_t length;  // bytes taken from the text; 0 only for empty text
};

// The first code point of text.
Decoded decodeFirst(std::string_view text);
// The last code point of text.
Decoded decodeLast(std::string_view text);

// Each code point mapped by Unicode's simple lower-case mapping, independent of locale;
// each ill-formed byte becomes U+FFFD.
std::string toLowerSimple(std::string_view text);
// One code point's simple lower-case mapping; itself when it has none. Each host has its own
// source of the mapping (unicode_lower_posix.cpp, unicode_lower_windows.cpp).
char32_t toLowerSimple(char32_t codePoint);

// True for code points with the Unicode White_Space property.
bool isWhiteSpace(char32_t codePoint);

}  // namespace vlet::unicode
