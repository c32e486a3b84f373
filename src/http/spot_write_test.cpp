#include "http/spot_write.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <string>
#include <vector>

namespace vlet::http {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

// Two connected ends over loopback.
struct SocketPair {
  net::io_context io;
  tcp::socket writer{io};
  tcp::socket reader{io};

  SocketPair() {
    tcp::acceptor acceptor(io, tcp::endpoint(net::ip::address_v4::loopback(), 0));
    writer.connect(acceptor.local_endpoint());
    acceptor.accept(reader);
  }
};

// Writes to `socket`, which must not block, until the system takes no more.
void fillSendBuffer(tcp::socket& socket) {
  const std::vector<char> piece(64 * 1024, 'x');
  boost::system::error_code ec;
  for (int i = 0; i < 4096 && !ec; ++i) socket.write_some(net::buffer(piece), ec);
  ASSERT_EQ(ec, net::error::would_block) << "the send buffer never filled";
}

// What an on-the-spot write takes: all of an answer when the socket takes it, nothing from a
// socket that could block the thread, and no failure when the socket is merely full.
TEST(SpotWrite, WritesOnlyWhatTheSocketTakesAtOnce) {
  struct Case {
    std::string name;
    bool nonBlocking;
    bool full;   // the send buffer is full before the write
    bool whole;  // the answer goes whole
  };
  const Case cases[] = {
      {"non-blocking socket with room", true, false, true},
      {"blocking socket", false, false, false},
      {"non-blocking socket whose buffer is full", true, true, false},
  };
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  const std::string body = "\"v1.0.2\"";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SocketPair sockets;
    sockets.writer.non_blocking(c.nonBlocking);
    if (c.full) fillSendBuffer(sockets.writer);
    if (::testing::Test::HasFatalFailure()) return;

    const SpotWrite spot = writeOnTheSpot(sockets.writer, {net::buffer(head), net::buffer(body)});
    EXPECT_FALSE(spot.failed);
    if (!c.whole) {
      EXPECT_LT(spot.written, head.size() + body.size());
      continue;
    }
    ASSERT_EQ(spot.written, head.size() + body.size());
    std::string received(spot.written, '\0');
    net::read(sockets.reader, net::buffer(received));
    EXPECT_EQ(received, head + body);
  }
}

}  // namespace
}  // namespace vlet::http
