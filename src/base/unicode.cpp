// UTF-8 decoding follows RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF.
#include "base/unicode.h"

namespace vlet::unicode {
namespace {

constexpr Decoded kInvalidByte{kReplacement, 1};

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Decoded decodeFirst(std::string_view text) {
  if (text.empty()) return {kReplacement, 0};
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  unsigned char lead = bytes[0];
  if (lead < 0x80) return {lead, 1};
  std::size_t length;
  char32_t value;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return kInvalidByte;
  }
  if (text.size() < length) return kInvalidByte;
  for (std::size_t i = 1; i < length; ++i) {
    if (!isContinuation(bytes[i])) return kInvalidByte;
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (value < minimum || surrogate || value > 0x10FFFF) return kInvalidByte;
  return {value, length};
}

Decoded decodeLast(std::string_view text) {
  if (text.empty()) return {kReplacement, 0};
  // A code point is at most four bytes: find the lead byte, then check that it decodes to
  // exactly the tail of the text.
  std::size_t start = text.size() - 1;
  std::size_t limit = text.size() >= 4 ? text.size() - 4 : 0;
  while (start > limit && isContinuation(static_cast<unsigned char>(text[start]))) --start;
  Decoded decoded = decodeFirst(text.substr(start));
  if (start + decoded.length != text.size()) return kInvalidByte;
  return decoded;
}

std::string toLowerSimple(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    Decoded d = decodeFirst(text);
    appendUtf8(out, toLowerSimple(d.codePoint));
    text.remove_prefix(d.length);
  }
  return out;
}

bool isWhiteSpace(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace vlet::unicode
