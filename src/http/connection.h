// One client connection: reads requests one after another (keep-alive and pipelining),
// hands each to its route and writes the answer, or, for a route that answers with an event
// stream, carries the stream until either side ends it. Knows nothing about what the routes
// do. Internal to the HTTP layer.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/intrusive/list.hpp>
#include <cstdint>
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
#include "http/server.h"

namespace vlet::http {

struct ThreadConnections;

// Links a connection into its thread's list of idle connections while it waits for a request;
// it leaves the list by itself when destroyed.
using IdleHook =
    boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

class Connection : public std::enable_shared_from_this<Connection>, public IdleHook {
 public:
  // `socket` runs on an I/O context served by one thread (or on a strand of its own);
  // `routes`, `workers` (where Blocking handlers run), `headBudget`, `limits` and `thread`
  // (the connections of that context,
  // which this one joins until it is destroyed) outlive the connection.
  Connection(boost::asio::ip::tcp::socket socket, const RouteTable& routes, PostedTasks& workers,
             HeadBudget& headBudget, const ServerLimits& limits, ThreadConnections& thread);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Starts serving; the connection keeps itself alive until it closes.
  void start() { readHeader(); }

  // Closes the connection while it waits for a request (it is in its thread's idle list):
  // the read it waits on ends, and with it the connection. On the connection's thread.
  void closeIdle() noexcept;

 private:
  // What running a handler came to. A handler that threw leaves only the flag: saying so
  // takes no memory, so the failure of a handler cannot fail in turn.
  struct Outcome {
    Response response;
    bool failed = false;
  };
  struct HandBack;

  static Outcome runHandler(const Route& route, const Request& request) noexcept;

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
  void writeHead(std::string_view body, bool streamFile);
  void onHeadWritten(boost::system::error_code ec, bool withFile);
  void onResponseSent(bool complete);
  void writeRest(std::array<boost::asio::const_buffer, 2> pieces, bool streamFile);
  void sendFileBody();
  void rejectAndClose(unsigned status, std::string_view reason);
  void closeGracefully();
  void lingerRead();
  void watchWrite();
  void armWriteCheck();
  void checkWrite();
  void drop() noexcept;
  boost::asio::steady_timer& timer();

  // An event stream (connection_stream.cpp).
  struct Stream;
  class StreamSink;
  void offerSink(Request& request);
  bool startStream();
  void queueEvents(std::string_view text);
  void writeStream();
  void readUntilGone();
  void beat();
  void endStream() noexcept;

  boost::asio::ip::tcp::socket socket_;
  const RouteTable& routes_;
  PostedTasks& workers_;
  const ServerLimits& limits_;
  ThreadConnections& thread_;
  ReadBuffer buffer_;
  std::optional<RequestParser> parser_;
  // The response being written, and its formatted head; both must outlive the write, and
  // both go when it ends.
  std::optional<Response> response_;
  std::string head_;
  // The port this connection was accepted on, handed to every request it carries.
  std::uint16_t localPort_ = 0;
  bool nonBlocking_ = false;
  bool keepAlive_ = false;
  bool http10_ = false;
  bool isHead_ = false;
  std::uint64_t lingered_ = 0;
  // Bytes written since the connection opened. A write
  // during which the client takes nothing (written_ less what the system holds for it stands
  // still) for limits_.stalledWrite ends the connection.
  std::uint64_t written_ = 0;
  std::uint64_t deliveredAtCheck_ = 0;  // what the client had taken at the last check
  unsigned quietChecks_ = 0;
  bool writing_ = false;   // a write waits for the client
  bool watching_ = false;  // the timer checks on that write
  // Where a worker's outcome travels back to this connection's I/O thread; set aside on the
  // first Blocking route, kept for the next.
  std::unique_ptr<ReservedBlock> handBackRoom_;
  // Times a write that waits for the client, and lingering after the last answer; made on
  // first use so that idle connections stay small.
  std::unique_ptr<boost::asio::steady_timer> timer_;
  // What an event stream holds while it lasts; made when a route opens one.
  std::unique_ptr<Stream> stream_;
};

// The connections one I/O thread serves.
struct ThreadConnections {
  // How many there are; read from any thread.
  std::atomic<std::size_t> count = 0;
  // Those waiting for a request, longest waiting first; used on the thread only.
  boost::intrusive::list<Connection, boost::intrusive::constant_time_size<false>> idle;

  // Closes the `most` longest idle connections (fewer if fewer are idle) and returns how many
  // it closed. On the thread.
  std::size_t closeLongestIdle(std::size_t most) noexcept;
};

}  // namespace vlet::http
