// Writing one code point as UTF-8. Header-only, so that the font library, which links none of
// our other libraries, shares it.
#pragma once

#include <string>

namespace vlet::unicode {

// Appends the UTF-8 form of codePoint (at most U+10FFFF) to out.
inline void appendUtf8(std::string& out, char32_t codePoint) {
  auto put = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | codePoint >> 6);
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | codePoint >> 12);
    put(0x80 | (codePoint >> 6 & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | codePoint >> 18);
    put(0x80 | (codePoint >> 12 & 0x3F));
    put(0x80 | (codePoint >> 6 & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace vlet::unicode
