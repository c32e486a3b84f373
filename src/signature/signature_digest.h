// The signature digest shared with our clients: HMAC-SHA256 under the shared key, written as
// lower-case hexadecimal digits.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "signature/crypto.h"

namespace vlet {

// The 16-byte key that the service and its clients share.
using SignKey = std::array<unsigned char, 16>;

// Two lower-case hexadecimal digits per byte, most significant digit first.
std::string toLowerHex(std::span<const unsigned char> bytes);

// The request signature of `text` under `key`: HMAC-SHA256 as 64 lower-case hexadecimal
// digits. Returns the empty text in the one case where the digest cannot be computed, which
// no well-formed signature equals.
std::string computeSignature(std::string_view text, const SignKey& key);

// The same 64 digits, written into a buffer of the caller's: the check that every request
// runs takes no memory for them. False, leaving `digits` unspecified, when the digest cannot
// be computed.
using SignatureDigits = std::array<char, 2 * kSha256Size>;
[[nodiscard]] bool computeSignatureDigits(std::string_view text, const SignKey& key,
                                          SignatureDigits& digits);

}  // namespace vlet
