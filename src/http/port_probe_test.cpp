#include "http/port_probe.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <string>
#include <system_error>

namespace vlet::http {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Asio's code as the probe's error keeps it.
template <class Code>
std::error_code codeOf(Code code) {
  return boost::system::error_code(code);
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
  EXPECT_EQ(probed.error().code, std::errc::address_in_use);
  EXPECT_TRUE(probed.error().text.starts_with("bind 127.0.0.1:" + std::to_string(port) + ": "))
      << probed.error().text;
}

TEST(PortProbe, BadAddressesFailAtResolution) {
  struct Case {
    std::string host;
    int port;
    std::string error;  // the whole text, or its start when the host names the cause
    std::error_code code;
  };
  const Case cases[] = {
      {"localhost", 80, "resolve localhost:80: ", codeOf(asio::error::host_not_found)},
      {"127.0.0.256", 80, "resolve 127.0.0.256:80: ", codeOf(asio::error::host_not_found)},
      {"127.0.0.1", 65536, "resolve 127.0.0.1:65536: invalid port", {}},
      {"127.0.0.1", -1, "resolve 127.0.0.1:-1: invalid port", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host + " " + std::to_string(c.port));
    auto probed = probePort(c.host, c.port);
    ASSERT_FALSE(probed.has_value());
    EXPECT_EQ(probed.error().code, c.code);
    if (c.code)
      EXPECT_TRUE(probed.error().text.starts_with(c.error)) << probed.error().text;
    else
      EXPECT_EQ(probed.error().text, c.error);
  }
}

}  // namespace
}  // namespace vlet::http
