// The per-connection request loop: read a head, drop the body, route, answer, repeat.
#include "http/connection.h"

#include <algorithm>
#include <array>
#include <boost/asio/socket_base.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <chrono>
#include <limits>
#include <utility>

#include "http/connection_stream.h"
#include "http/dispatch.h"
#include "http/file_sender.h"
#include "http/response_head.h"
#include "http/send_queue.h"
#include "http/spot_write.h"

namespace vlet::http {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
using boost::system::error_code;

// Request heads (request line and header fields) up to this size are accepted.
constexpr std::uint32_t kHeaderLimit = 1 << 20;
// Room for the head plus what a client sends right behind it.
constexpr std::size_t kBufferLimit = kHeaderLimit + 64 * 1024;
// After the last answer on a connection, at most this much input is read and dropped while
// waiting for the client to close, so that closing does not reset the answer away.
constexpr std::uint64_t kLingerLimit = 4 << 20;
// What one read takes of that input, into a buffer on the I/O thread's stack.
constexpr std::size_t kLingerPiece = 2 * 1024;
// How often per ServerLimits::stalledWrite a waiting write is checked for progress.
constexpr unsigned kWriteChecks = 4;
// What one write that waits hands the system at most. Where a write completes only once the
// client has taken all of it (Windows), a smaller one shows progress sooner.
constexpr std::size_t kWritePiece = 256 * 1024;

// Drops the first `n` bytes of `pieces`, which have been written.
void skipWritten(std::array<net::const_buffer, 2>& pieces, std::size_t n) {
  for (auto& piece : pieces) {
    const std::size_t step = std::min(n, piece.size());
    piece += step;
    n -= step;
  }
}

// The first `most` bytes of `pieces`.
std::array<net::const_buffer, 2> firstBytes(std::array<net::const_buffer, 2> pieces,
                                            std::size_t most) {
  for (auto& piece : pieces) {
    piece = net::buffer(piece, most);
    most -= piece.size();
  }
  return pieces;
}

bool isHttpError(const error_code& ec) {
  return ec.category() == make_error_code(beast::http::error::bad_target).category();
}

// The peer went away or stopped in the middle of a message: nothing to answer.
bool isPeerGone(const error_code& ec) {
  return !isHttpError(ec) || ec == beast::http::error::end_of_stream ||
         ec == beast::http::error::partial_message || ec == beast::http::error::short_read;
}

}  // namespace

// Carries a worker's outcome to the connection's I/O thread. Asio keeps it in memory from its
// associated allocator, here the room the connection set aside, so handing back needs no
// allocation that could fail.
struct Connection::HandBack {
  using allocator_type = ReservedAllocator<void>;

  std::shared_ptr<Connection> connection;
  Outcome outcome;
  allocator_type allocator;

  allocator_type get_allocator() const noexcept { return allocator; }
  void operator()() { connection->answer(std::move(outcome)); }
};

// The boundary between a handler and the connection: nothing a handler throws gets past it.
Connection::Outcome Connection::runHandler(const Route& route, const Request& request) noexcept {
  Outcome outcome;
  try {
    route.handler(outcome.response, request);
  } catch (...) {
    outcome.failed = true;
  }
  return outcome;
}

Connection::Connection(net::ip::tcp::socket socket, const RouteTable& routes, PostedTasks& workers,
                       HeadBudget& headBudget, const ServerLimits& limits,
                       ThreadConnections& thread)
    : socket_(std::move(socket)),
      routes_(routes),
      workers_(workers),
      limits_(limits),
      thread_(thread),
      buffer_(headBudget, kBufferLimit) {
  thread_.count.fetch_add(1, std::memory_order_relaxed);
  // Answers are written on the spot (writeHead) and lingering reads without waiting; should
  // the socket refuse, every answer waits for its write through the I/O context instead, and
  // the connection closes without lingering.
  error_code ec;
  socket_.non_blocking(true, ec);
  nonBlocking_ = !ec;
  const auto local = socket_.local_endpoint(ec);
  if (!ec) localPort_ = local.port();
}

Connection::~Connection() { thread_.count.fetch_sub(1, std::memory_order_relaxed); }

void Connection::closeIdle() noexcept {
  unlink();
  error_code ignored;
  socket_.close(ignored);
}

std::size_t ThreadConnections::closeLongestIdle(std::size_t most) noexcept {
  std::size_t closed = 0;
  for (; closed < most && !idle.empty(); ++closed) idle.front().closeIdle();
  return closed;
}

net::steady_timer& Connection::timer() {
  if (!timer_) timer_ = std::make_unique<net::steady_timer>(socket_.get_executor());
  return *timer_;
}

void Connection::readHeader() {
  parser_.emplace();
  parser_->header_limit(kHeaderLimit);
  // Bodies are dropped piece by piece, never held, so any length will do. (An empty limit
  // would read as "none" but Boost 1.74 compares a Content-Length against it as zero.)
  parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
  parseHead();
}

// Hands the parser what the buffer holds, and reads more while the head is unfinished. The
// parser takes nothing before the head is complete, so until then the buffer holds all of it.
void Connection::parseHead() {
  beast::flat_buffer& bytes = buffer_.bytes();
  if (bytes.size() > 0) {
    error_code ec;
    bytes.consume(parser_->put(bytes.data(), ec));
    if (!ec) return onHeader();
    if (ec != beast::http::error::need_more) return rejectHead(ec);
  }
  switch (buffer_.makeRoomForHead()) {
    case ReadBuffer::Room::kReady:
      break;
    case ReadBuffer::Room::kFull:
      return rejectAndClose(431, "Request Header Fields Too Large");
    case ReadBuffer::Room::kOverBudget:
      // The head is not too large by itself: the server is short of room for now.
      return rejectAndClose(503, "Service Unavailable");
  }
  // Waiting for a request with nothing of it read yet, the connection is idle: should
  // descriptors run out, the server may close it to make room for a new one.
  if (bytes.size() == 0) thread_.idle.push_back(*this);
  socket_.async_read_some(buffer_.room(),
                          [self = shared_from_this()](error_code ec, std::size_t n) {
                            self->unlink();
                            if (ec) return;  // the client left: nobody to answer
                            self->buffer_.commit(n);
                            self->parseHead();
                          });
}

void Connection::rejectHead(error_code ec) {
  if (ec == beast::http::error::header_limit)
    return rejectAndClose(431, "Request Header Fields Too Large");
  rejectAndClose(400, "Bad Request");
}

void Connection::onHeader() {
  buffer_.headDone();
  http10_ = parser_->isHttp10();
  isHead_ = parser_->method() == "HEAD";
  if (parser_->is_done()) return route();
  if (parser_->expectsContinue()) return sendContinue();
  drainBody();
}

// A client that asked to be told before it sends its body is told so; the body is dropped
// like any other.
void Connection::sendContinue() {
  head_ = "HTTP/1.1 100 Continue\r\n\r\n";
  watchWrite();
  net::async_write(socket_, net::buffer(head_),
                   [self = shared_from_this()](error_code ec, std::size_t n) {
                     self->writing_ = false;
                     if (ec) return;
                     self->written_ += n;
                     self->drainBody();
                   });
}

// The parser drops body bytes as they arrive, so this reads to the end of the body in
// buffer-sized pieces without keeping any of it.
void Connection::drainBody() {
  beast::http::async_read(
      socket_, buffer_.bytes(), *parser_,
      [self = shared_from_this()](error_code ec, std::size_t) { self->onBody(ec); });
}

void Connection::onBody(error_code ec) {
  if (!ec) return route();
  if (isPeerGone(ec)) return;
  rejectAndClose(400, "Bad Request");
}

void Connection::route() {
  Dispatch found = dispatch(routes_, parser_->method(), parser_->target());
  if (found.route == nullptr) return respond(std::move(found.answer), found.closeAfter);
  found.request.localPort = localPort_;
  if (found.route->work == Work::kStream) offerSink(found.request);
  if (found.route->work == Work::kBlocking)
    return runBlocking(*found.route, std::move(found.request));
  answer(runHandler(*found.route, found.request));
}

void Connection::runBlocking(const Route& route, Request request) {
  if (!handBackRoom_) handBackRoom_ = std::make_unique<ReservedBlock>();
  workers_.post([self = shared_from_this(), &route, request = std::move(request)]() noexcept {
    self->work(route, request);
  });
}

// On a thread of the blocking executor. Nothing here may throw into the executor, whose
// threads end the process on an exception: the handler's failures stop at runHandler, and handing
// back takes only memory set aside beforehand.
void Connection::work(const Route& route, const Request& request) noexcept {
  Outcome outcome = runHandler(route, request);
  try {
    // The room is honoured only through the I/O context's own executor, which
    // postToSocketThread takes.
    postToSocketThread(socket_, HandBack{shared_from_this(), std::move(outcome),
                                         ReservedAllocator<void>(handBackRoom_.get())});
  } catch (...) {
    // Not expected with the room set aside. Should it happen all the same, the connection
    // closes unanswered when the worker lets go of it.
  }
}

// A handler that failed is answered with 500, and the connection closed: what the handler
// left half done cannot be trusted.
void Connection::answer(Outcome outcome) {
  if (outcome.failed) return respond(plainStatus(500, "Internal Server Error"), true);
  respond(std::move(outcome.response), false);
}

void Connection::respond(Response response, bool closeAfter) {
  keepAlive_ = !closeAfter && parser_ && parser_->keep_alive();
  response_ = std::move(response);
  if (stream_ && startStream()) return;
  const bool withFile = response_->file.has_value();
  Framing framing;
  framing.contentLength = withFile ? response_->file->size : response_->body.size();
  framing.http10 = http10_;
  framing.keepAlive = keepAlive_;
  formatHead(head_, *response_, framing, std::chrono::system_clock::now());

  const bool withBody = !isHead_ && bodyAllowed(response_->status);
  const std::string_view body = withBody && !withFile ? response_->body : std::string_view();
  writeHead(body, withBody && withFile);
}

// Writes the head and `body` on the spot (spot_write.h), and what the socket did not take
// through the I/O context.
void Connection::writeHead(std::string_view body, bool streamFile) {
  std::array<net::const_buffer, 2> pieces = {net::buffer(head_), net::buffer(body)};
  const SpotWrite spot = writeOnTheSpot(socket_, pieces);
  if (spot.failed) return;  // the client is gone
  written_ += spot.written;
  if (spot.written == head_.size() + body.size()) {
    if (goOnInThisTurn(buffer_.bytes().size(), thread_.count.load(std::memory_order_relaxed)))
      return onHeadWritten({}, streamFile);
    return postToSocketThread(
        socket_, [self = shared_from_this(), streamFile] { self->onHeadWritten({}, streamFile); });
  }
  skipWritten(pieces, spot.written);
  watchWrite();
  writeRest(pieces, streamFile);
}

// Writes what is left of the head and the body a piece at a time, counting each piece, so
// that the stalled-write check can tell a slow reader from one that reads nothing.
void Connection::writeRest(std::array<net::const_buffer, 2> pieces, bool streamFile) {
  socket_.async_write_some(
      firstBytes(pieces, kWritePiece),
      [self = shared_from_this(), pieces, streamFile](error_code ec, std::size_t n) mutable {
        if (ec) return self->onHeadWritten(ec, streamFile);
        self->written_ += n;
        skipWritten(pieces, n);
        if (pieces[0].size() + pieces[1].size() == 0) return self->onHeadWritten({}, streamFile);
        self->writeRest(pieces, streamFile);
      });
}

void Connection::onHeadWritten(error_code ec, bool withFile) {
  if (ec) return;  // the client is gone; dropping the last reference closes the socket
  if (!withFile) return onResponseSent(true);
  sendFileBody();
}

void Connection::sendFileBody() {
  // Watched from the start: the sender waits for the client by itself, out of sight.
  watchWrite();
  const FileBody& body = *response_->file;
  sendBody(socket_, body, written_, [self = shared_from_this()](SendOutcome outcome) {
    if (outcome == SendOutcome::kFailed) return;
    self->onResponseSent(outcome == SendOutcome::kComplete);
  });
}

// `complete` is false when the body fell short of its announced length: the client cannot
// find the end of this response, so the connection must end with it.
void Connection::onResponseSent(bool complete) {
  writing_ = false;
  response_.reset();  // closes a streamed file as soon as it is sent
  // Nor does the head stay: a connection waiting for its next request holds no answer's memory
  // (10,000 idle connections held about 3 MiB of heads when they kept them).
  std::string().swap(head_);
  if (complete && keepAlive_) return readHeader();
  closeGracefully();
}

void Connection::rejectAndClose(unsigned status, std::string_view reason) {
  buffer_.release();  // nothing more is read into it
  isHead_ = false;
  http10_ = false;
  parser_.reset();
  respond(plainStatus(status, reason), true);
}

// Lingering reads without waiting, into a buffer on the stack, so that a lingering
// connection holds no buffer of its own; a socket that would not leave blocking mode closes at
// once instead.
void Connection::closeGracefully() {
  buffer_.release();
  error_code ignored;
  socket_.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
  if (!nonBlocking_) return;
  lingered_ = 0;
  watching_ = false;  // the timer is taken over: no write is left to check
  timer().expires_after(limits_.linger);
  timer().async_wait([weak = weak_from_this()](error_code ec) {
    if (ec) return;
    if (auto self = weak.lock()) {
      error_code ignored;
      self->socket_.close(ignored);  // ends the read below, and with it the connection
    }
  });
  lingerRead();
}

void Connection::lingerRead() {
  socket_.async_wait(net::socket_base::wait_read, [self = shared_from_this()](error_code ec) {
    if (ec) return;
    std::array<char, kLingerPiece> dropped;
    while (self->lingered_ <= kLingerLimit) {
      const std::size_t n = self->socket_.read_some(net::buffer(dropped), ec);
      if (ec == net::error::would_block) return self->lingerRead();
      if (ec) return;  // the client closed, or is gone
      self->lingered_ += n;
    }
  });
}

// A write has to wait for the client: checked on until it ends, and the connection dropped
// should the client take nothing for limits_.stalledWrite.
void Connection::watchWrite() {
  writing_ = true;
  if (watching_) return;  // the check armed for an earlier write carries on
  watching_ = true;
  deliveredAtCheck_ = written_ - bytesQueuedForPeer(socket_);
  quietChecks_ = 0;
  armWriteCheck();
}

void Connection::armWriteCheck() {
  timer().expires_after(limits_.stalledWrite / kWriteChecks);
  timer().async_wait([weak = weak_from_this()](error_code ec) {
    if (ec) return;  // the timer was taken over for lingering, or the connection is gone
    if (auto self = weak.lock()) self->checkWrite();
  });
}

void Connection::checkWrite() {
  if (!writing_) {
    watching_ = false;
    return;
  }
  // What the client has taken: what was written, less what the system still holds for it.
  const std::uint64_t delivered = written_ - bytesQueuedForPeer(socket_);
  if (delivered != deliveredAtCheck_) {
    deliveredAtCheck_ = delivered;
    quietChecks_ = 0;
  } else if (++quietChecks_ >= kWriteChecks) {
    return drop();
  }
  armWriteCheck();
}

// Ends a connection whose client takes nothing: with a reset, so that the system drops what
// waits in the socket for the client too. The write in progress ends with an error, and the
// connection with it.
void Connection::drop() noexcept {
  error_code ignored;
  socket_.set_option(net::socket_base::linger(true, 0), ignored);
  socket_.close(ignored);
}

}  // namespace vlet::http
