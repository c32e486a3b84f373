// Turning the path of a request target into the form routes are matched against: decoding
// its percent escapes, resolving "." and ".." and folding doubled slashes, and escaping a
// cleaned path again for a redirect's "Location".
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet::http {

// Decodes the %XX escapes of a URL path (RFC 3986); "+" stays "+". Fails with
// "decode path: invalid escape \"%..\"" when a "%" is not followed by two hex digits.
[[nodiscard]] Result<std::string> decodePath(std::string_view raw);

// The clean form of a decoded path: rooted, "." and ".." segments resolved lexically (".."
// never climbs above the root), empty segments dropped, a trailing slash kept when the path
// had one and the result is not "/". An empty path becomes "/".
std::string cleanRequestPath(std::string_view path);

// Whether `path` is its own clean form (cleanRequestPath(path) == path), found without building it:
// every request's path is asked, and almost all are clean.
bool isCleanRequestPath(std::string_view path);

// Escapes a decoded path for use in a URL: letters, digits, "-._~" and "$&+,/:;=@" stay,
// every other byte becomes %XX with upper-case hex digits.
std::string escapePath(std::string_view path);

}  // namespace vlet::http
