// HMAC-SHA256 through OpenSSL's one-shot call, and the port probe through Asio's
// error_code overloads so that no exception leaves this file.
#include "lib/otherlib.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <exception>
#include <limits>

namespace vlet::lib {

Result<Sha256Digest> hmacSha256(std::span<const unsigned char> key, std::string_view text) {
  if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return fail("compute hmac: key too long");
  // OpenSSL refuses a null key pointer even with length 0, so an empty key points here.
  static constexpr unsigned char kNoKey = 0;
  const unsigned char* keyBytes = key.empty() ? &kNoKey : key.data();
  Sha256Digest digest{};
  unsigned int length = 0;
  const unsigned char* done = HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()),
                                   reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                   digest.data(), &length);
  if (done == nullptr || length != digest.size()) return fail("compute hmac: sha256 failed");
  return digest;
}

std::string toLowerHex(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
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
