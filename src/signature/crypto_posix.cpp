// HMAC-SHA256 over OpenSSL's SHA-256, and OpenSSL's random bytes.
//
// The digest uses OpenSSL's SHA256_CTX functions, which 3.0 marks deprecated but keeps: their
// state is a plain struct, so the keyed pads' state is copied for each message at no cost.
// Copying an EVP_MD_CTX in 3.0 allocates a fresh provider context on every copy, and the
// signature is checked on every request.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "signature/crypto.h"

namespace vlet {
namespace {

constexpr std::size_t kBlockSize = 64;  // SHA-256's block, the pad length of RFC 2104

// HMAC-SHA256 (RFC 2104) under one key, with the hashes of the key's inner and outer pads
// computed once, so that each message costs two short digests and nothing else.
class KeyedSha256 {
 public:
  bool setKey(std::span<const unsigned char> key) {
    key_.assign(key.begin(), key.end());
    std::array<unsigned char, kBlockSize> block{};
    if (key.size() > kBlockSize) {
      SHA256(key.data(), key.size(), block.data());
    } else {
      std::copy(key.begin(), key.end(), block.begin());
    }
    valid_ = startPad(inner_, block, 0x36) && startPad(outer_, block, 0x5c);
    return valid_;
  }

  bool hasKey(std::span<const unsigned char> key) const {
    return valid_ && std::equal(key.begin(), key.end(), key_.begin(), key_.end());
  }

  bool digest(std::string_view text, Sha256Digest& out) const {
    Sha256Digest innerDigest{};
    SHA256_CTX work = inner_;
    if (SHA256_Update(&work, text.data(), text.size()) != 1 ||
        SHA256_Final(innerDigest.data(), &work) != 1)
      return false;
    work = outer_;
    return SHA256_Update(&work, innerDigest.data(), innerDigest.size()) == 1 &&
           SHA256_Final(out.data(), &work) == 1;
  }

 private:
  static bool startPad(SHA256_CTX& context, std::array<unsigned char, kBlockSize> block,
                       unsigned char pad) {
    for (auto& byte : block) byte ^= pad;
    return SHA256_Init(&context) == 1 && SHA256_Update(&context, block.data(), block.size()) == 1;
  }

  std::vector<unsigned char> key_;
  SHA256_CTX inner_{}, outer_{};
  bool valid_ = false;
};

}  // namespace

Result<Sha256Digest> hmacSha256(std::span<const unsigned char> key, std::string_view text) {
  // One keyed state per thread: the service signs with one key, from several threads.
  thread_local KeyedSha256 keyed;
  if (!keyed.hasKey(key) && !keyed.setKey(key)) return fail("compute hmac: sha256 failed");
  Sha256Digest digest{};
  if (!keyed.digest(text, digest)) return fail("compute hmac: sha256 failed");
  return digest;
}

Result<void> fillSecureRandom(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size(), INT_MAX);
    if (RAND_bytes(bytes.data(), static_cast<int>(chunk)) != 1)
      return fail("no secure random bytes available");
    bytes = bytes.subspan(chunk);
  }
  return {};
}

}  // namespace vlet
