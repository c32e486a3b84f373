// One client connection: reads requests one after another (keep-alive and pipelining),
// hands each to its route and writes the answer. Knows nothing about what the routes do.
// Internal to the HTTP layer.
#pragma once

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/head_budget.h"
#include "http/message.h"
#include "http/read_buffer.h"
#include "http/request_parser.h"
#include "http/reserved_allocator.h"
#include "http/router.h"

namespace vlet::http {

// How many connections one I/O context serves.
using ConnectionCount = std::atomic<std::size_t>;

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  // `socket` runs on an I/O context served by one thread (or on a strand of its own);
  // `routes`, `workers`, `headBudget` and `count` (the connections of that context, which
  // this one joins until it is destroyed) outlive the connection.
  Connection(boost::asio::ip::tcp::socket socket, const RouteTable& routes,
             boost::asio::thread_pool& workers, HeadBudget& headBudget, ConnectionCount& count);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Starts serving; the connection keeps itself alive until it closes.
  void start() { readHeader(); }

 private:
  // What running a handler came to. A handler that threw leaves only the flag: saying so
  // takes no memory, so the failure of a handler cannot fail in turn.
  struct Outcome {
    Response response;
    bool failed = false;
  };
  struct HandBack;

  // Runs the handler on `start`, an empty response.
  static Outcome runHandler(const Route& route, const Request& request, Response start) noexcept;

  void readHeader();
  void parseHead();
  void onHeader();
  void rejectHead(boost::system::error_code ec);
  void sendContinue();
  void drainBody();
  void onBody(boost::system::error_code ec);
  void route();
  void runBlocking(const Route& route, Request request);
  void work(const Route& route, const Request& request) noexcept;
  void answer(Outcome outcome);
  void respond(Response response, bool closeAfter);
  void writeHead(std::string_view head, std::string_view body, bool streamFile);
  bool goOnAtOnce();
  void onHeadWritten(boost::system::error_code ec, bool withFile);
  void onResponseSent(bool complete);
  void releaseResponse();
  void rejectAndClose(unsigned status, std::string_view reason);
  void closeGracefully();
  void lingerRead();
  char* scratch();

  boost::asio::ip::tcp::socket socket_;
  const RouteTable& routes_;
  boost::asio::thread_pool& workers_;
  ConnectionCount& count_;
  ReadBuffer buffer_;
  std::optional<RequestParser> parser_;
  // The response being written, and its formatted head while a write waits for the socket;
  // both must outlive the write.
  std::optional<Response> response_;
  std::string head_;
  // The port this connection was accepted on, handed to every request it carries.
  std::uint16_t localPort_ = 0;
  bool nonBlocking_ = false;
  bool keepAlive_ = false;
  bool http10_ = false;
  bool isHead_ = false;
  std::uint64_t lingered_ = 0;
  // Where a worker's outcome travels back to this connection's I/O thread; set aside on the
  // first Blocking route, kept for the next.
  std::unique_ptr<ReservedBlock> handBackRoom_;
  // Room for input read and dropped after the last answer; allocated on first use so that
  // idle connections stay small.
  std::unique_ptr<char[]> scratch_;
};

}  // namespace vlet::http
