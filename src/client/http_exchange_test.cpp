// Downloads against a scripted server on loopback: what bounds a body the client is given.
#include "client/http_exchange.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <thread>

namespace vlet::client {
namespace {

namespace net = boost::asio;
using namespace std::chrono_literals;

// Takes one connection, reads the request head, writes `reply` and then, when `endless`,
// `piece` again and again; it ends once the client has closed the connection.
class ScriptedServer {
 public:
  ScriptedServer(std::string reply, std::string piece = "")
      : acceptor_(io_, {net::ip::address_v4::loopback(), 0}) {
    thread_ = std::thread([this, reply = std::move(reply), piece = std::move(piece)] {
      boost::system::error_code ec;
      net::ip::tcp::socket socket = acceptor_.accept(ec);
      if (ec) return;
      net::streambuf head;
      net::read_until(socket, head, "\r\n\r\n", ec);
      net::write(socket, net::buffer(reply), ec);
      while (!ec && !piece.empty()) net::write(socket, net::buffer(piece), ec);
      // Wait for the client to close.
      char byte;
      while (!ec) socket.read_some(net::buffer(&byte, 1), ec);
    });
  }
  ~ScriptedServer() { thread_.join(); }
  int port() const { return acceptor_.local_endpoint().port(); }

 private:
  net::io_context io_;
  net::ip::tcp::acceptor acceptor_;
  std::thread thread_;
};

TEST(Download, TheBodyIsBoundedByItsLengthAndBySilence) {
  const std::string endlessChunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
  struct Case {
    std::string name;
    std::string reply;
    std::string endless;
    std::string error;     // empty: success
    std::string received;  // what reached the sink
  };
  const Case cases[] = {
      {"announced length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "", "", "hello"},
      // The parser stops at the length; whatever follows is not taken.
      {"more than announced", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "and more",
       "", "hello"},
      {"endless chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
       endlessChunk, "the answer announces no Content-Length", ""},
      {"body until the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nab", "",
       "the answer announces no Content-Length", ""},
      {"silent in the middle", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", "",
       "timed out", "hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.reply, c.endless);
    std::string received;
    // The sink's own bound only keeps a broken download from filling memory.
    auto answer = download(
        server.port(), "/font/file", Timeouts{2s, 300ms},
        [&](std::span<const char> piece) -> Result<void> {
          if (received.size() > (4u << 20)) return fail("sink: too much");
          received.append(piece.data(), piece.size());
          return {};
        },
        {});
    const std::string where = "read from 127.0.0.1:" + std::to_string(server.port()) + ": ";
    if (c.error.empty()) {
      ASSERT_TRUE(answer) << answer.error().text;
      EXPECT_EQ(answer->status, 200u);
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().text, where + c.error);
    }
    EXPECT_EQ(received, c.received);
  }
}

}  // namespace
}  // namespace vlet::client
