// The proof that whoever answers on a port holds the shared key: the digest of a text that
// names that port and a nonce the client chose. A program on another port that relays a
// client's question to the service gets back the proof for the service's own port, which the
// client does not accept for the port it asked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "signature/signature_digest.h"

namespace vlet {

// The longest nonce the service proves, in bytes: far above the 32 hex digits clients send.
inline constexpr std::size_t kMaxHelloNonce = 256;

// The signature (64 lower-case hex digits) of "vlet hello <port> <nonce>" under `key`, the
// port in plain decimal. Empty in the one case where the digest cannot be computed.
std::string computeHelloProof(std::uint16_t port, std::string_view nonce, const SignKey& key);

}  // namespace vlet
