// The signature digest shared with our clients and the probe that tells whether a TCP port
// can be listened on before the HTTP server is started there.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet::lib {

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
std::string SignSha256(std::string_view text, const SignKey& key);

// Finds out whether a TCP listener can be opened on `host` (a literal IPv4 or IPv6 address)
// and `port`: resolves the address, opens, binds and listens with SO_REUSEADDR, reads the
// local address and closes the listener again. Returns that address as "host:port" (IPv6
// hosts in brackets), or the error of the step that failed. The port is free again when this
// returns, so the answer is advisory.
[[nodiscard]] Result<std::string> CheckFreeIpPort(std::string_view host, int port);

}  // namespace vlet::lib
