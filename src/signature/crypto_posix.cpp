// HMAC-SHA256 through OpenSSL's EVP_MAC interface, and OpenSSL's random bytes.
//
// Each thread keeps one HMAC context set up with the key; a message re-initialises it without
// a key, which keeps the key's pads, so a request costs its two digests and no context of ours.
// (OpenSSL 3.0 itself still copies its inner SHA-256 state into a fresh provider context on
// re-initialising and on finishing; that is libcrypto's business, not an allocation here.)
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "signature/crypto.h"

namespace vlet {
namespace {

struct MacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
using Mac = std::unique_ptr<EVP_MAC, MacFree>;

struct MacContextFree {
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};
using MacContext = std::unique_ptr<EVP_MAC_CTX, MacContextFree>;

// Fetched once and shared by every thread, as OpenSSL allows for fetched algorithms: a fetch
// searches the providers. Null when libcrypto has no HMAC.
EVP_MAC* hmacAlgorithm() {
  static const Mac mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  return mac.get();
}

// HMAC-SHA256 (RFC 2104) under one key: the context is keyed once, and each message then
// re-initialises it with a null key, which restarts it under the key already set (defined for
// every provided MAC since OpenSSL 3.0.3). The key's bytes are kept to tell a change of key.
class KeyedSha256 {
 public:
  bool setKey(std::span<const unsigned char> key) {
    key_.clear();
    valid_ = false;
    if (!context_) {
      EVP_MAC* mac = hmacAlgorithm();
      if (mac == nullptr) return false;
      context_.reset(EVP_MAC_CTX_new(mac));
      if (!context_) return false;
    }
    char digestName[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end()};
    // A null key pointer means "keep the previous key": an empty key (whose span may hold a
    // null pointer) must still replace it.
    static constexpr unsigned char kNoBytes[1] = {};
    const unsigned char* keyBytes = key.empty() ? kNoBytes : key.data();
    if (EVP_MAC_init(context_.get(), keyBytes, key.size(), params) != 1) return false;
    key_.assign(key.begin(), key.end());
    valid_ = true;
    return true;
  }

  bool hasKey(std::span<const unsigned char> key) const {
    return valid_ && std::equal(key.begin(), key.end(), key_.begin(), key_.end());
  }

  // Leaves the context keyed but idle on success; on failure the key must be set again.
  bool digest(std::string_view text, Sha256Digest& out) {
    std::size_t written = 0;
    valid_ = EVP_MAC_init(context_.get(), nullptr, 0, nullptr) == 1 &&
             EVP_MAC_update(context_.get(), reinterpret_cast<const unsigned char*>(text.data()),
                            text.size()) == 1 &&
             EVP_MAC_final(context_.get(), out.data(), &written, out.size()) == 1 &&
             written == out.size();
    return valid_;
  }

 private:
  MacContext context_;
  std::vector<unsigned char> key_;
  bool valid_ = false;
};

}  // namespace

Result<Sha256Digest> hmacSha256(std::span<const unsigned char> key, std::string_view text) {
  // One keyed context per thread: the service signs with one key, from several threads, and an
  // EVP_MAC_CTX serves one thread at a time.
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
