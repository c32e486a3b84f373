// HMAC-SHA256 over OpenSSL's SHA-256, and OpenSSL's random bytes.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "signature/crypto.h"

namespace vlet {
namespace {

struct MdCtxFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

struct MdFree {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};

// Fetched once: an implicit fetch on every digest costs more than the digest itself.
const EVP_MD* sha256() {
  static const std::unique_ptr<EVP_MD, MdFree> md(EVP_MD_fetch(nullptr, "SHA256", nullptr));
  return md.get();
}

constexpr std::size_t kBlockSize = 64;  // SHA-256's block, the pad length of RFC 2104

// HMAC-SHA256 (RFC 2104) under one key, with the hashes of the key's inner and outer pads
// computed once, so that each message costs two short digests and nothing else.
class KeyedSha256 {
 public:
  bool setKey(std::span<const unsigned char> key) {
    key_.assign(key.begin(), key.end());
    if (!inner_) inner_.reset(EVP_MD_CTX_new());
    if (!outer_) outer_.reset(EVP_MD_CTX_new());
    if (!work_) work_.reset(EVP_MD_CTX_new());
    if (!inner_ || !outer_ || !work_ || sha256() == nullptr) return false;

    std::array<unsigned char, kBlockSize> block{};
    if (key.size() > kBlockSize) {
      unsigned int length = 0;
      if (EVP_Digest(key.data(), key.size(), block.data(), &length, sha256(), nullptr) != 1)
        return false;
    } else {
      std::copy(key.begin(), key.end(), block.begin());
    }
    valid_ = startPad(inner_.get(), block, 0x36) && startPad(outer_.get(), block, 0x5c);
    return valid_;
  }

  bool hasKey(std::span<const unsigned char> key) const {
    return valid_ && std::equal(key.begin(), key.end(), key_.begin(), key_.end());
  }

  bool digest(std::string_view text, Sha256Digest& out) {
    Sha256Digest innerDigest{};
    unsigned int length = 0;
    return EVP_MD_CTX_copy_ex(work_.get(), inner_.get()) == 1 &&
           EVP_DigestUpdate(work_.get(), text.data(), text.size()) == 1 &&
           EVP_DigestFinal_ex(work_.get(), innerDigest.data(), &length) == 1 &&
           EVP_MD_CTX_copy_ex(work_.get(), outer_.get()) == 1 &&
           EVP_DigestUpdate(work_.get(), innerDigest.data(), innerDigest.size()) == 1 &&
           EVP_DigestFinal_ex(work_.get(), out.data(), &length) == 1 && length == out.size();
  }

 private:
  static bool startPad(EVP_MD_CTX* context, std::array<unsigned char, kBlockSize> block,
                       unsigned char pad) {
    for (auto& byte : block) byte ^= pad;
    return EVP_DigestInit_ex(context, sha256(), nullptr) == 1 &&
           EVP_DigestUpdate(context, block.data(), block.size()) == 1;
  }

  std::vector<unsigned char> key_;
  MdCtx inner_, outer_, work_;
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
