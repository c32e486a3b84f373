#include "client/signed_url.h"

#include <array>
#include <chrono>

#include "signature/crypto.h"

namespace vlet::client {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percentEncode(std::string_view text, Slashes slashes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c) || (c == '/' && slashes == Slashes::kKeep)) {
      encoded += static_cast<char>(c);
      continue;
    }
    encoded += '%';
    encoded += kDigits[c >> 4];
    encoded += kDigits[c & 0xF];
  }
  return encoded;
}

Result<std::string> signedTarget(std::string_view path, const QueryParameters& parameters,
                                 const SignKey& key, std::int64_t now, std::string_view random) {
  const std::string t = std::to_string(now);
  std::string signature = computeSignature(std::string(path) + t + std::string(random), key);
  if (signature.empty()) return fail("sign request: cannot compute the digest");
  std::string target = percentEncode(path, Slashes::kKeep) + "?t=" + t +
                       "&r=" + percentEncode(random) + "&s=" + signature;
  for (const auto& [name, value] : parameters)
    target += "&" + percentEncode(name) + "=" + percentEncode(value);
  return target;
}

Result<std::string> freshRandomText() {
  std::array<unsigned char, 8> bytes{};
  if (auto filled = fillSecureRandom(bytes); !filled) return propagate(filled);
  return toLowerHex(bytes);
}

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace vlet::client
