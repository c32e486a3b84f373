// The address rule on Windows, as another program on the machine meets it: SO_REUSEADDR lets a
// second socket take a port that a listener holds unless the listener claimed it for itself.
// (Wine refuses such a second bind of its own accord, so there this test cannot tell the rule
// is set; on Windows it can.)
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "http/listener.h"

namespace vlet::http {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

// Not even a socket that asks to share addresses may bind the port a listener holds: on
// Windows, SO_REUSEADDR would otherwise let it take the listener's connections.
TEST(ListenerWindows, NoOtherSocketTakesAHeldPort) {
  net::io_context io;
  tcp::acceptor holder(io);
  auto port = openListener(holder, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0), "holder");
  ASSERT_TRUE(port) << port.error().text;
  for (bool reuseAddress : {false, true}) {
    SCOPED_TRACE(reuseAddress ? "with SO_REUSEADDR" : "plain");
    tcp::acceptor other(io);
    other.open(tcp::v4());
    other.set_option(tcp::acceptor::reuse_address(reuseAddress));
    boost::system::error_code ec;
    other.bind(*port, ec);
    EXPECT_TRUE(ec) << "a second socket bound port " << port->port();
  }
}

}  // namespace
}  // namespace vlet::http
