// Percent-decoding (RFC 3986 section 2.1), shared by request paths and query strings.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace vlet::http {

enum class PlusSign { kAsIs, kAsSpace };

// Where a '%' stands that is not followed by two hexadecimal digits.
struct BadEscape {
  std::size_t at;
};

// text with every "%XY" replaced by the byte it names, and '+' by a space when asked (the form
// encoding of query strings). Fails at the first malformed escape.
[[nodiscard]] std::expected<std::string, BadEscape> percentDecode(std::string_view text,
                                                                  PlusSign plus);

}  // namespace vlet::http
