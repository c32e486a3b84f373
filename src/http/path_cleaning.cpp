// Path decoding, cleaning and escaping for the route table.
#include "http/path_cleaning.h"

#include <vector>

#include "http/percent_decoding.h"

namespace vlet::http {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Sub-delimiters and the two characters RFC 3986 allows unescaped in a path segment, plus
// the segment separator itself.
bool isPathSafe(unsigned char c) {
  switch (c) {
    case '$':
    case '&':
    case '+':
    case ',':
    case '/':
    case ':':
    case ';':
    case '=':
    case '@':
      return true;
    default:
      return isUnreserved(c);
  }
}

}  // namespace

Result<std::string> decodePath(std::string_view raw) {
  auto decoded = percentDecode(raw, PlusSign::kAsIs);
  if (!decoded)
    return fail("decode path: invalid escape \"" + std::string(raw.substr(decoded.error().at, 3)) +
                "\"");
  return std::move(*decoded);
}

std::string cleanRequestPath(std::string_view path) {
  if (path.empty()) return "/";
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string clean;
  for (std::string_view segment : segments) {
    clean += '/';
    clean += segment;
  }
  if (clean.empty()) return "/";
  if (path.back() == '/') clean += '/';
  return clean;
}

bool isCleanRequestPath(std::string_view path) {
  if (path == "/") return true;
  if (!path.starts_with('/')) return false;
  std::size_t start = 1;
  for (;;) {
    const std::size_t end = path.find('/', start);
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return false;
    // An empty segment is clean only at the end, after a trailing slash.
    if (end == std::string_view::npos) return true;
    if (segment.empty()) return false;
    start = end + 1;
  }
}

std::string escapePath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(path.size());
  for (char c : path) {
    auto byte = static_cast<unsigned char>(c);
    if (isPathSafe(byte)) {
      escaped += c;
      continue;
    }
    escaped += '%';
    escaped += kHex[byte >> 4];
    escaped += kHex[byte & 0xF];
  }
  return escaped;
}

}  // namespace vlet::http
