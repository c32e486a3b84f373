// The address rule of each host, as a restarting service meets it: binding again at once after
// the server closed its connections.
#include "http/listener.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <string>

namespace vlet::http {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

const tcp::endpoint kAnyLoopbackPort(net::ip::make_address("127.0.0.1"), 0);

// The server ends a connection first, as the service does after each answer with "Connection:
// close": its side of the connection then waits in TIME_WAIT on the listener's port.
TEST(Listener, BindsAgainAtOnceAfterItsConnectionsWereClosed) {
  net::io_context io;
  tcp::acceptor first(io);
  auto port = openListener(first, kAnyLoopbackPort, "first");
  ASSERT_TRUE(port) << port.error().text;
  tcp::socket client(io);
  client.connect(*port);
  tcp::socket served = first.accept();
  served.shutdown(tcp::socket::shutdown_send);
  std::string rest;
  boost::system::error_code ec;
  net::read(client, net::dynamic_buffer(rest), ec);  // to the end the server sent
  client.close();
  served.close();
  first.close();

  tcp::acceptor again(io);
  auto reopened = openListener(again, *port, "again");
  ASSERT_TRUE(reopened) << reopened.error().text;
  EXPECT_EQ(reopened->port(), port->port());
}

}  // namespace
}  // namespace vlet::http
