#include "http/percent_decoding.h"

#include <algorithm>

#include "base/hex.h"

namespace vlet::http {

std::expected<std::string, BadEscape> percentDecode(std::string_view text, PlusSign plus) {
  // Most texts (a route's path, the signature's t, r and s) need no decoding at all.
  const char special = plus == PlusSign::kAsSpace ? '+' : '%';
  if (std::ranges::none_of(text, [&](char c) { return c == '%' || c == special; }))
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plus == PlusSign::kAsSpace) {
      out.push_back(' ');
      continue;
    }
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    const int high = i + 1 < text.size() ? hexDigitValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hexDigitValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::unexpected(BadEscape{i});
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

}  // namespace vlet::http
