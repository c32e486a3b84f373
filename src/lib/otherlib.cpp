// HMAC-SHA256 over OpenSSL's SHA-256, and the port probe through Asio's
// error_code overloads so that no exception leaves this file.
#include "lib/otherlib.h"

#include <openssl/evp.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

namespace vlet::lib {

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

std::string toLowerHex(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(bytes.size() * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return out;
}

std::string SignSha256(std::string_view text, const SignKey& key) {
  auto digest = hmacSha256(key, text);
  if (!digest) return {};
  return toLowerHex(*digest);
}

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

constexpr int kMaxPort = 65535;

std::string endpointText(const tcp::endpoint& endpoint) {
  const auto address = endpoint.address();
  std::string host = address.to_string();
  if (address.is_v6()) host = "[" + host + "]";
  return host + ":" + std::to_string(endpoint.port());
}

Result<std::string> probe(std::string_view host, int port) {
  const std::string address = std::string(host) + ":" + std::to_string(port);
  if (port < 0 || port > kMaxPort) return fail("resolve " + address + ": invalid port");

  asio::io_context io;
  boost::system::error_code error;
  tcp::resolver resolver(io);
  // Only literal addresses are probed, so no name lookup may happen here.
  const auto results =
      resolver.resolve(std::string(host), std::to_string(port),
                       tcp::resolver::numeric_host | tcp::resolver::numeric_service, error);
  if (error) return fail("resolve " + address + ": " + error.message());
  if (results.empty()) return fail("resolve " + address + ": no address");
  const tcp::endpoint endpoint = results.begin()->endpoint();

  tcp::acceptor acceptor(io);
  if (acceptor.open(endpoint.protocol(), error); error)
    return fail("open listener " + address + ": " + error.message());
  // SO_REUSEADDR lets a restart bind past connections left in TIME_WAIT; SO_REUSEPORT is never
  // set, since it would let another process share the port.
  if (acceptor.set_option(tcp::acceptor::reuse_address(true), error); error)
    return fail("set option " + address + ": " + error.message());
  if (acceptor.bind(endpoint, error); error)
    return fail("bind " + address + ": " + error.message());
  if (acceptor.listen(asio::socket_base::max_listen_connections, error); error)
    return fail("listen " + address + ": " + error.message());
  const tcp::endpoint local = acceptor.local_endpoint(error);
  if (error) return fail("read local address " + address + ": " + error.message());
  acceptor.close(error);  // the probe's answer stands whatever the close says
  return endpointText(local);
}

}  // namespace

Result<std::string> CheckFreeIpPort(std::string_view host, int port) {
  // Asio's services may still throw while they start (for example when no descriptor is
  // left for the reactor); that must not leave this module.
  try {
    return probe(host, port);
  } catch (const std::exception& error) {
    return fail("probe " + std::string(host) + ":" + std::to_string(port) + ": " + error.what());
  }
}

}  // namespace vlet::lib
