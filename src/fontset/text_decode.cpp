// UTF-16BE and Macintosh Roman to UTF-8, for the names a font carries.
#include "fontset/text_decode.h"

#include <array>
#include <cstdint>

#include "base/utf8_encode.h"

namespace vlet::fontset {
namespace {

using unicode::appendUtf8;

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateEnd = 0xE000;

// Code points of the Macintosh Roman bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kMacRomanUpper = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 0x80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 0x90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // 0xA0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // 0xB0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // 0xC0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // 0xD0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // 0xE0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // 0xF0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF8
};

bool isHighSurrogate(char32_t unit) {
  return unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst;
}
bool isLowSurrogate(char32_t unit) { return unit >= kLowSurrogateFirst && unit < kSurrogateEnd; }

}  // namespace

std::string utf16BeToUtf8(Bytes text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (text.size() - at >= 2) {
    char32_t unit = *sfnt::readU16(text, at);
    at += 2;
    if (isLowSurrogate(unit)) {
      appendUtf8(out, kReplacement);
      continue;
    }
    if (!isHighSurrogate(unit)) {
      appendUtf8(out, unit);
      continue;
    }
    // A high surrogate joins only an immediately following low one; otherwise the next unit
    // is decoded on its own.
    auto next = sfnt::readU16(text, at);
    if (!next || !isLowSurrogate(*next)) {
      appendUtf8(out, kReplacement);
      continue;
    }
    at += 2;
    appendUtf8(out, 0x10000 + ((unit - kHighSurrogateFirst) << 10) + (*next - kLowSurrogateFirst));
  }
  if (at < text.size()) appendUtf8(out, kReplacement);
  return out;
}

std::string macRomanToUtf8(Bytes text) {
  std::string out;
  out.reserve(text.size());
  for (std::uint8_t byte : text) {
    appendUtf8(out, byte < 0x80 ? char32_t{byte} : char32_t{kMacRomanUpper[byte - 0x80]});
  }
  return out;
}

}  // namespace vlet::fontset
