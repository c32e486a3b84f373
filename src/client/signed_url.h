// Signed request targets as the service checks them: the path, then t, r and s, then the
// caller's own query parameters, every part percent-encoded so the service decodes exactly
// what was signed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "signature/signature_digest.h"

namespace vlet::client {

using QueryParameters = std::vector<std::pair<std::string, std::string>>;

enum class Slashes { kEncode, kKeep };

// Every byte outside RFC 3986's unreserved characters (letters, digits, "-._~") as "%XX" with
// upper-case digits; '/' too unless kept. A '+' is encoded, since the service reads a bare one
// in a query as a space.
std::string percentEncode(std::string_view text, Slashes slashes = Slashes::kEncode);

// "<path>?t=<now>&r=<random>&s=<signature>" and "&name=value" for each parameter, where the
// signature is that of path + now + random under key. Fails with "sign request: cannot
// compute the digest" when the crypto library cannot run.
[[nodiscard]] Result<std::string> signedTarget(std::string_view path,
                                               const QueryParameters& parameters,
                                               const SignKey& key, std::int64_t now,
                                               std::string_view random);

// 16 lower-case hexadecimal digits from the secure random source, for `r`.
[[nodiscard]] Result<std::string> freshRandomText();

// The wall clock in whole seconds since the Unix epoch.
std::int64_t unixNow();

}  // namespace vlet::client
