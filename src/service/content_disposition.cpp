#include "service/content_disposition.h"

#include <algorithm>

namespace vlet {
namespace {

constexpr char kStandIn = '_';
// Percent-encoding's digits, upper case as RFC 3986 recommends.
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

bool isControl(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }
bool isAscii(unsigned char byte) { return byte < 0x80; }
// A UTF-8 byte that continues the character before it.
bool isContinuation(unsigned char byte) { return (byte & 0xc0) == 0x80; }

// Bytes that would end or change a bare parameter value, or that a bare value cannot carry.
bool needsExtendedForm(unsigned char byte) {
  return byte == ';' || byte == '"' || byte == '\\' || byte == ' ' || !isAscii(byte);
}

// RFC 5987 attr-char: what an ext-value may hold unencoded.
bool isAttrChar(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
    return true;
  return std::string_view("!#$&+-.^_`|~").find(static_cast<char>(byte)) != std::string_view::npos;
}

// The quoted-string's content: ASCII only, with nothing that would need an escape.
std::string asciiStandIn(std::string_view name) {
  std::string standIn;
  bool inCharacter = false;
  for (unsigned char byte : name) {
    if (isAscii(byte)) {
      inCharacter = false;
      standIn += byte == '"' || byte == '\\' ? kStandIn : static_cast<char>(byte);
      continue;
    }
    // One stand-in for each character, not for each of its bytes.
    if (!(inCharacter && isContinuation(byte))) standIn += kStandIn;
    inCharacter = true;
  }
  return standIn;
}

std::string percentEncoded(std::string_view name) {
  std::string encoded;
  for (unsigned char byte : name) {
    if (isAttrChar(byte)) {
      encoded += static_cast<char>(byte);
      continue;
    }
    encoded += '%';
    encoded += kUpperHexDigits[byte >> 4];
    encoded += kUpperHexDigits[byte & 0xf];
  }
  return encoded;
}

}  // namespace

std::string attachmentDisposition(std::string_view fileName) {
  std::string name(fileName);
  std::replace_if(
      name.begin(), name.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); },
      kStandIn);
  const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
    return needsExtendedForm(static_cast<unsigned char>(c));
  });
  if (plain) return "attachment; filename=" + name;
  return "attachment; filename=\"" + asciiStandIn(name) + "\"; filename*=UTF-8''" +
         percentEncoded(name);
}

}  // namespace vlet
