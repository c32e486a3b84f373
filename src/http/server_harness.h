// What the server tests share: a server on an ephemeral loopback port run on a thread of its
// own, and a raw client whose every wait has a bound.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "http/server.h"

namespace vlet::http {

// Generous: only a hang should ever reach it.
inline constexpr auto kPatience = std::chrono::seconds(20);

class Running {
 public:
  explicit Running(const RouteTable& routes, ServerLimits limits = {});
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  std::uint16_t port() const { return port_; }
  Server& server() { return server_; }
  // The thread that called Server::run, which also takes the new connections.
  std::thread::id acceptingThread() const { return thread_.get_id(); }

 private:
  // As many threads as the service gives its Blocking routes; made before the server, which
  // waits for its tasks as it goes.
  BlockingExecutor blocking_{8, 4};
  Server server_;
  std::uint16_t port_ = 0;
  Result<void> result_;
  std::thread thread_;
};

struct Reply {
  unsigned status = 0;
  std::vector<std::pair<std::string, std::string>> fields;  // in wire order
  std::string body;
  bool complete = false;

  std::string field(std::string_view name) const;
  std::vector<std::string> names() const;
};

// What is sent is sent as given.
class Client {
 public:
  explicit Client(std::uint16_t port);
  // A client whose socket is open but not yet connected.
  Client();
  void connect(std::uint16_t port);
  // Before connecting: a receive buffer of about `bytes`, so that a large answer soon has
  // to wait for the client to read.
  void setReceiveBuffer(int bytes);

  void send(std::string_view bytes);
  // The next response; `head` for the answer to a HEAD request, which has no body.
  Reply read(bool head = false);
  Reply exchange(std::string_view request, bool head = false);
  // Reads at most `most` bytes, keeping them for read(); returns how many (0 when the
  // connection ended).
  std::size_t readSome(std::size_t most);
  // Everything the server sends until it closes the connection; fails the test on a hang.
  std::string readToEnd();
  // What the server sends up to and including the first `text` (all it sent, should the
  // connection end first); what follows is kept for the next read.
  std::string readThrough(std::string_view text);
  void close() { socket_.close(); }
  // Ends the connection with a reset instead of an orderly close.
  void reset();

 private:
  void wait();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  boost::beast::flat_buffer buffer_;
};

// Polls `done`; fails the test if it is still false after kPatience.
void waitFor(const std::function<bool()>& done);

// `size` bytes from a fixed seed.
std::string randomBytes(std::size_t size);

// Serves the file at `path`, announcing `extra` bytes more than it holds when asked to.
Handler fileHandler(std::string path, std::uint64_t extra);

// A handler that answers with the method, the path and the raw query it saw.
void echo(Response& response, const Request& request);
// "/echo" run on an I/O thread and "/blocking echo" run on a worker, both answered by echo.
RouteTable echoRoutes();

}  // namespace vlet::http
