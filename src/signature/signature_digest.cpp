// The signature digest: the host's HMAC-SHA256 (crypto.h) in lower-case hexadecimal digits.
#include "signature/signature_digest.h"

namespace vlet {

namespace {

// Writes two digits per byte of `bytes` from `out` on.
void writeLowerHex(std::span<const unsigned char> bytes, char* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
}

}  // namespace

std::string toLowerHex(std::span<const unsigned char> bytes) {
  std::string out(bytes.size() * 2, '\0');
  writeLowerHex(bytes, out.data());
  return out;
}

std::string computeSignature(std::string_view text, const SignKey& key) {
  SignatureDigits digits;
  if (!computeSignatureDigits(text, key, digits)) return {};
  return std::string(digits.data(), digits.size());
}

bool computeSignatureDigits(std::string_view text, const SignKey& key, SignatureDigits& digits) {
  auto digest = hmacSha256(key, text);
  if (!digest) return false;
  writeLowerHex(*digest, digits.data());
  return true;
}

}  // namespace vlet
