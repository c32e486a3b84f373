// The cryptography the request signature needs. Each host takes the digest and the random
// bytes from its own library: OpenSSL on POSIX hosts (crypto_posix.cpp), CNG on Windows
// (crypto_windows.cpp). The comparison is the same on both (crypto.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "base/error.h"

namespace vlet {

inline constexpr std::size_t kSha256Size = 32;
using Sha256Digest = std::array<unsigned char, kSha256Size>;

// HMAC (RFC 2104) with SHA-256 of `text` under a key of any length. Fails only when the
// crypto library cannot run the computation (for example when it is out of memory).
[[nodiscard]] Result<Sha256Digest> hmacSha256(std::span<const unsigned char> key,
                                              std::string_view text);

// Fills bytes from the host's cryptographically secure random source. Fails with "no secure
// random bytes available" when it has none to give.
[[nodiscard]] Result<void> fillSecureRandom(std::span<unsigned char> bytes);

// Whether a and b hold the same bytes, found in a time that depends on their length only, never
// on where they differ: an attacker who times the answers cannot learn a secret byte by byte.
bool equalInConstantTime(std::string_view a, std::string_view b);

}  // namespace vlet
