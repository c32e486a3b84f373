// The signature digest: the host's HMAC-SHA256 (crypto.h) in lower-case hexadecimal digits.
#include "signature/signature_digest.h"

namespace vlet {

std::string toLowerHex(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(bytes.size() * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return out;
}

std::string computeSignature(std::string_view text, const SignKey& key) {
  auto digest = hmacSha256(key, text);
  if (!digest) return {};
  return toLowerHex(*digest);
}

}  // namespace vlet
