// The two sides of an event stream (the WHATWG HTML Standard's server-sent events), as a
// route and the connection that carries the stream see each other: the connection gives the
// route a sink to send events to, and the route answers with its subscription, which the
// connection holds for as long as the stream lasts.
#pragma once

#include <string>

namespace vlet::http {

// Where a stream's events go. Safe from any thread; what is sent after the stream ended is
// dropped.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Queues `text`, one or more whole events in the stream's text form, for the client.
  virtual void send(std::string text) = 0;
};

// A route's hold on one open stream: the source stops sending to the stream's sink when it is
// destroyed, which the connection does, on its I/O thread, when the stream ends.
class EventSubscription {
 public:
  virtual ~EventSubscription() = default;
};

}  // namespace vlet::http
