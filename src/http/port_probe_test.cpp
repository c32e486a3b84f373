#include "http/port_probe.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <string>

namespace vlet::http {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// The host's own text for a failure, as the probe reports it ("Address already in use" on
// Linux; Windows has texts of its own).
template <class Code>
std::string hostText(Code code) {
  return boost::system::error_code(code).message();
}

TEST(PortProbe, FreePortGivesItsAddress) {
  // Port 0 lets the system choose; the probe reports the port it really got.
  auto chosen = probePort("127.0.0.1", 0);
  ASSERT_TRUE(chosen.has_value()) << chosen.error().text;
  const std::string prefix = "127.0.0.1:";
  ASSERT_TRUE(chosen->starts_with(prefix)) << *chosen;
  const int port = std::stoi(chosen->substr(prefix.size()));
  ASSERT_GT(port, 0);

  // The probe released the port again, so probing it once more succeeds with the same text.
  auto again = probePort("127.0.0.1", port);
  ASSERT_TRUE(again.has_value()) << again.error().text;
  EXPECT_EQ(*again, prefix + std::to_string(port));
}

TEST(PortProbe, PortHeldByAnotherListenerFails) {
  asio::io_context io;
  tcp::acceptor holder(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const int port = holder.local_endpoint().port();

  auto probed = probePort("127.0.0.1", port);
  ASSERT_FALSE(probed.has_value());
  EXPECT_EQ(probed.error().text, "bind 127.0.0.1:" + std::to_string(port) + ": " +
                                     hostText(asio::error::address_in_use));
}

TEST(PortProbe, BadAddressesFailAtResolution) {
  struct Case {
    std::string host;
    int port;
    std::string error;
  };
  const Case cases[] = {
      {"localhost", 80, "resolve localhost:80: " + hostText(asio::error::host_not_found)},
      {"127.0.0.256", 80, "resolve 127.0.0.256:80: " + hostText(asio::error::host_not_found)},
      {"127.0.0.1", 65536, "resolve 127.0.0.1:65536: invalid port"},
      {"127.0.0.1", -1, "resolve 127.0.0.1:-1: invalid port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + " " + std::to_string(c.port));
    auto probed = probePort(c.host, c.port);
    ASSERT_FALSE(probed.has_value());
    EXPECT_EQ(probed.error().text, c.error);
  }
}

}  // namespace
}  // namespace vlet::http
