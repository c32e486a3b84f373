// The port probe, through Asio's error_code overloads so that no exception leaves this file.
#include "http/port_probe.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <exception>

#include "http/listener.h"

namespace vlet::http {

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
  if (error) return fail("resolve " + address + ": " + error.message(), ErrorKind::kOther, error);
  if (results.empty()) return fail("resolve " + address + ": no address");
  const tcp::endpoint endpoint = results.begin()->endpoint();

  tcp::acceptor acceptor(io);
  auto local = openListener(acceptor, endpoint, address);
  if (!local) return propagate(local);
  acceptor.close(error);  // the probe's answer stands whatever the close says
  return endpointText(*local);
}

}  // namespace

Result<std::string> probePort(std::string_view host, int port) {
  // Asio's services may still throw while they start (for example when no descriptor is
  // left for the reactor); that must not leave this module.
  try {
    return probe(host, port);
  } catch (const std::exception& error) {
    return fail("probe " + std::string(host) + ":" + std::to_string(port) + ": " + error.what());
  }
}

}  // namespace vlet::http
