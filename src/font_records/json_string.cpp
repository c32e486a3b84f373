// The JSON string writer. Markup characters and the two JavaScript line terminators are
// escaped so that a body read as HTML or as script can never change meaning.
#include "font_records/json_string.h"

#include "base/unicode.h"

namespace vlet::records {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, char32_t codePoint) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(codePoint >> shift) & 0xF];
}

// True for ASCII bytes that cannot stand as they are inside a JSON string in our bodies.
bool needsAsciiEscape(unsigned char byte) {
  return byte < 0x20 || byte == '"' || byte == '\\' || byte == '<' || byte == '>' || byte == '&';
}

void appendAsciiEscape(std::string& out, unsigned char byte) {
  switch (byte) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      appendUnicodeEscape(out, byte);
      return;
  }
}

// Appends one non-ASCII code point from the front of text and returns the bytes it took.
std::size_t appendNonAscii(std::string& out, std::string_view text) {
  unicode::Decoded decoded = unicode::decodeFirst(text);
  // A well-formed U+FFFD takes three bytes; one byte means the byte was ill-formed.
  bool illFormed = decoded.codePoint == unicode::kReplacement && decoded.length == 1;
  bool lineTerminator = decoded.codePoint == 0x2028 || decoded.codePoint == 0x2029;
  if (illFormed || lineTerminator) {
    appendUnicodeEscape(out, decoded.codePoint);
  } else {
    out.append(text.substr(0, decoded.length));
  }
  return decoded.length;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    auto byte = static_cast<unsigned char>(text.front());
    if (byte >= 0x80) {
      text.remove_prefix(appendNonAscii(out, text));
      continue;
    }
    if (needsAsciiEscape(byte)) {
      appendAsciiEscape(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
    text.remove_prefix(1);
  }
  out += '"';
}

std::string jsonString(std::string_view text) {
  std::string out;
  appendJsonString(out, text);
  return out;
}

}  // namespace vlet::records
