// How a connection carries an event stream: the head without a length, then whatever the
// route's source sends, and a comment line at a steady beat, until the client goes, falls too
// far behind, or the server stops. The body ends with the
// connection (no chunked coding): the stream has no end of its own to mark, an EventSource
// reads either framing alike, and every byte on the wire is the stream's own text.
#include "http/connection_stream.h"

#include <boost/asio/post.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/asio/write.hpp>
#include <chrono>

#include "http/connection.h"
#include "http/response_head.h"

namespace vlet::http {
namespace {

namespace net = boost::asio;
using boost::system::error_code;

// A comment line: readers skip it; it keeps an idle stream alive through proxies.
constexpr std::string_view kHeartbeat = ": ping\n\n";
// What the system holds for a stream's client at most. Events are small; a larger buffer would
// only hide a client that stopped reading from the backlog limit.
constexpr int kStreamSendBuffer = 16 * 1024;

}  // namespace

void Connection::StreamSink::send(std::string text) {
  try {
    net::post(executor_, [connection = connection_, text = std::move(text)] {
      if (auto self = connection.lock()) self->queueEvents(text);
    });
  } catch (...) {
    lost_.store(true, std::memory_order_relaxed);
  }
}

void Connection::offerSink(Request& request) {
  stream_ = std::make_unique<Stream>(
      std::make_shared<StreamSink>(weak_from_this(), socket_.get_executor()),
      socket_.get_executor());
  request.events = stream_->sink;
  request.lastEventId = parser_->lastEventId();
}

// False when the route did not open a stream after all (its answer is an ordinary one, such
// as a refused signature), which then goes out as any other.
bool Connection::startStream() {
  if (!response_->stream) {
    stream_.reset();
    return false;
  }
  keepAlive_ = false;
  Framing framing;
  framing.http10 = http10_;
  framing.keepAlive = false;
  framing.endsWithClose = true;
  formatHead(stream_->queued, *response_, framing, std::chrono::system_clock::now());
  stream_->headOnly = isHead_;
  if (!isHead_) stream_->subscription = std::move(response_->stream);
  response_.reset();
  buffer_.release();  // nothing more is read into it
  parser_.reset();
  error_code ignored;
  socket_.set_option(net::socket_base::send_buffer_size(kStreamSendBuffer), ignored);
  if (stream_->subscription) {
    readUntilGone();
    beat();
  }
  writeStream();
  return true;
}

// On the connection's thread, for each piece the source sent.
void Connection::queueEvents(std::string_view text) {
  if (!stream_ || !stream_->subscription) return;  // the stream has ended
  if (stream_->sink->lost()) return endStream();
  if (stream_->queued.size() + stream_->sending.size() + text.size() > limits_.streamBacklog)
    return endStream();
  stream_->queued.append(text);
  writeStream();
}

void Connection::writeStream() {
  if (writing_ || stream_->queued.empty()) return;
  stream_->sending.swap(stream_->queued);
  stream_->queued.clear();
  watchWrite();
  net::async_write(socket_, net::buffer(stream_->sending),
                   [self = shared_from_this()](error_code ec, std::size_t n) {
                     self->writing_ = false;
                     self->written_ += n;
                     if (ec) return self->endStream();
                     self->stream_->sending.clear();
                     if (self->stream_->headOnly) return self->closeGracefully();
                     if (self->stream_->subscription) self->writeStream();
                   });
}

// The read that keeps the stream's connection alive, and sees its client go.
void Connection::readUntilGone() {
  socket_.async_read_some(net::buffer(stream_->dropped),
                          [self = shared_from_this()](error_code ec, std::size_t) {
                            if (ec) return self->endStream();
                            self->readUntilGone();
                          });
}

void Connection::beat() {
  stream_->heartbeat.expires_after(limits_.streamHeartbeat);
  stream_->heartbeat.async_wait([weak = weak_from_this()](error_code ec) {
    if (ec) return;
    auto self = weak.lock();
    if (!self || !self->stream_->subscription) return;
    self->queueEvents(kHeartbeat);
    if (self->stream_->subscription) self->beat();
  });
}

// Ends the stream: the source stops sending to it, and the connection closes with a reset, so
// that what waits in the socket for a client that fell behind goes too.
void Connection::endStream() noexcept {
  if (!stream_ || !stream_->subscription) return;
  stream_->subscription.reset();
  try {
    stream_->heartbeat.cancel();
  } catch (...) {
  }
  drop();
}

}  // namespace vlet::http
