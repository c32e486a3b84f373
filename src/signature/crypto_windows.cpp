// HMAC-SHA256 and random bytes from Windows' own cryptography (CNG, bcrypt.dll).
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "signature/crypto.h"

namespace vlet {
namespace {

struct AlgorithmCloser {
  void operator()(BCRYPT_ALG_HANDLE algorithm) const {
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};
using Algorithm = std::unique_ptr<void, AlgorithmCloser>;

struct HashDestroyer {
  void operator()(BCRYPT_HASH_HANDLE hash) const { ::BCryptDestroyHash(hash); }
};
using Hash = std::unique_ptr<void, HashDestroyer>;

// CNG takes lengths as ULONG.
constexpr std::size_t kMaxChunk = 0xFFFFFFFFu;

// Opened once and shared by every thread, as CNG allows: opening a provider costs far more than
// a digest. Null when the system has no HMAC-SHA256.
BCRYPT_ALG_HANDLE hmacSha256Provider() {
  static const Algorithm provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                      BCRYPT_ALG_HANDLE_HMAC_FLAG)))
      return Algorithm();
    return Algorithm(handle);
  }();
  return provider.get();
}

// HMAC-SHA256 (RFC 2104) under one key, as a reusable CNG hash: the key's pads are hashed once,
// when the key is set, and each message then costs its own hashing only.
class KeyedSha256 {
 public:
  bool setKey(std::span<const unsigned char> key) {
    hash_.reset();
    BCRYPT_ALG_HANDLE provider = hmacSha256Provider();
    if (provider == nullptr || key.size() > kMaxChunk) return false;
    BCRYPT_HASH_HANDLE handle = nullptr;
    // CNG reads the key only; its signature merely lacks the const.
    if (!BCRYPT_SUCCESS(
            ::BCryptCreateHash(provider, &handle, nullptr, 0, const_cast<PUCHAR>(key.data()),
                               static_cast<ULONG>(key.size()), BCRYPT_HASH_REUSABLE_FLAG)))
      return false;
    hash_.reset(handle);
    key_.assign(key.begin(), key.end());
    return true;
  }

  bool hasKey(std::span<const unsigned char> key) const {
    return hash_ && std::equal(key.begin(), key.end(), key_.begin(), key_.end());
  }

  bool digest(std::string_view text, Sha256Digest& out) {
    while (!text.empty()) {
      const std::size_t chunk = std::min(text.size(), kMaxChunk);
      auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(text.data()));
      if (!BCRYPT_SUCCESS(::BCryptHashData(hash_.get(), data, static_cast<ULONG>(chunk), 0))) {
        // Part of the message is in the hash now: it must not serve the next message.
        hash_.reset();
        return false;
      }
      text.remove_prefix(chunk);
    }
    // Finishing also makes the reusable hash ready for the next message under the same key.
    if (BCRYPT_SUCCESS(
            ::BCryptFinishHash(hash_.get(), out.data(), static_cast<ULONG>(out.size()), 0)))
      return true;
    hash_.reset();
    return false;
  }

 private:
  std::vector<unsigned char> key_;
  Hash hash_;
};

}  // namespace

Result<Sha256Digest> hmacSha256(std::span<const unsigned char> key, std::string_view text) {
  // One keyed hash per thread: the service signs with one key, from several threads, and a CNG
  // hash serves one thread at a time.
  thread_local KeyedSha256 keyed;
  if (!keyed.hasKey(key) && !keyed.setKey(key)) return fail("compute hmac: sha256 failed");
  Sha256Digest digest{};
  if (!keyed.digest(text, digest)) return fail("compute hmac: sha256 failed");
  return digest;
}

Result<void> fillSecureRandom(std::span<unsigned char> bytes) {
  while (!bytes.empty()) {
    const std::size_t chunk = std::min(bytes.size(), kMaxChunk);
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(chunk),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return fail("no secure random bytes available");
    bytes = bytes.subspan(chunk);
  }
  return {};
}

}  // namespace vlet
