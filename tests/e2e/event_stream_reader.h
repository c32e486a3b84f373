// A client of the service's event stream for the end-to-end tests: it asks for the stream,
// keeps the head apart, and hands out one event at a time as it comes off the wire. Every
// wait is bounded, as a guard against a hang only.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <optional>
#include <string>

namespace vlet::e2e {

class EventStreamReader {
 public:
  // Connects to 127.0.0.1:port and sends a GET of `target` with `fields` (whole header lines,
  // each ending in CRLF). A `receiveBuffer` above 0 is set on the socket before it connects,
  // for a client that is to fall behind.
  EventStreamReader(int port, const std::string& target, const std::string& fields = "",
                    int receiveBuffer = 0);

  // The response's head, up to its blank line; empty when none came.
  const std::string& head();
  // The next event or comment (its lines, without the blank line that ends it); nothing when
  // the stream ended (or, failing the test, stayed silent too long).
  std::optional<std::string> next();
  // The next event, skipping comments.
  std::optional<std::string> nextEvent();
  // True when the service ends the stream (closes or resets it) within the guard; what it sent
  // before is read and dropped.
  bool endsSoon();
  // How many bytes of events have arrived so far.
  std::size_t received() const { return received_; }

 private:
  bool readMore();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  std::string buffer_;
  std::string head_;
  std::size_t received_ = 0;
  bool ended_ = false;
};

// The value of the field `name` in an event's text ("data", "id", "event"), or nothing.
std::optional<std::string> eventField(const std::string& event, const std::string& name);

}  // namespace vlet::e2e
