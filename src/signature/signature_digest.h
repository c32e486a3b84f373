// The signature digest shared with our clients: HMAC-SHA256 under the shared key, written as
// lower-case hexadecimal digits.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet {

// The 16-byte key that the service and its clients share.
using SignKey = std::array<unsigned char, 16>;

inline constexpr std::size_t kSha256Size = 32;
using Sha256Digest = std::array<unsigned char, kSha256Size>;

// HMAC (RFC 2104) with SHA-256 of `text` under a key of any length. Fails only when the
// crypto library cannot run the computation (for example when it is out of memory).
[[nodiscard]] Result<Sha256Digest> hmacSha256(std::span<const unsigned char> key,
                                              std::string_view text);

// Two lower-case hexadecimal digits per byte, most significant digit first.
std::string toLowerHex(std::span<const unsigned char> bytes);

// The request signature of `text` under `key`: HMAC-SHA256 as 64 lower-case hexadecimal
// digits. Returns the empty text in the one case where the digest cannot be computed, which
// no well-formed signature equals.
std::string computeSignature(std::string_view text, const SignKey& key);

}  // namespace vlet
