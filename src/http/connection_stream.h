// What a connection holds while it carries an event stream. Internal to the connection.
#pragma once

#include <array>
#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>

#include "http/connection.h"
#include "http/event_stream.h"

namespace vlet::http {

// Hands the events a source sends, from whatever thread, to the connection's I/O thread.
class Connection::StreamSink final : public EventSink {
 public:
  StreamSink(std::weak_ptr<Connection> connection, boost::asio::any_io_executor executor)
      : connection_(std::move(connection)), executor_(std::move(executor)) {}

  void send(std::string text) override;

  // An event could not be handed on (memory ran out): the stream no longer tells the whole
  // story and must end, so that its client reconnects and catches up.
  bool lost() const { return lost_.load(std::memory_order_relaxed); }

 private:
  std::weak_ptr<Connection> connection_;
  boost::asio::any_io_executor executor_;
  std::atomic<bool> lost_ = false;
};

struct Connection::Stream {
  Stream(std::shared_ptr<StreamSink> offered, const boost::asio::any_io_executor& executor)
      : sink(std::move(offered)), heartbeat(executor) {}

  std::shared_ptr<StreamSink> sink;
  // Held while the stream lasts; empty once it ended (or for a HEAD request, from the start).
  std::shared_ptr<EventSubscription> subscription;
  // Events not yet handed to the socket, and those the write in progress hands it.
  std::string queued;
  std::string sending;
  // What the client sends on a stream is read only to see it go, and dropped.
  std::array<char, 256> dropped{};
  boost::asio::steady_timer heartbeat;
  // A HEAD request: the head alone, then the connection closes.
  bool headOnly = false;
};

}  // namespace vlet::http
