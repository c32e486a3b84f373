// Event streams over real loopback sockets: the head, what the source sends, the heartbeat,
// a client that falls behind, and the server's stop.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "http/event_stream.h"
#include "http/server.h"
#include "http/server_harness.h"

namespace vlet::http {
namespace {

using namespace std::chrono_literals;

// Sends each piece to every open stream; counts the streams open on it.
class Broadcaster {
 public:
  // Its lifetime is the sink's membership in the set: open() inserts the sink, and destroying the
  // Subscription removes it. The response carries the Subscription to the server, so a falling
  // openStreams() shows that the server has let a stream go.
  class Subscription final : public EventSubscription {
   public:
    Subscription(Broadcaster& source, std::shared_ptr<EventSink> sink)
        : source_(source), sink_(std::move(sink)) {}
    ~Subscription() override {
      // Takes the mutex that open() and send() hold, which is not recursive, so a Subscription
      // must not be destroyed from within a sink's send() on the same thread.
      std::lock_guard lock(source_.mutex_);
      source_.sinks_.erase(sink_);
    }

   private:
    Broadcaster& source_;
    std::shared_ptr<EventSink> sink_;
  };

  void open(Response& response, const Request& request) {
    // Returning without setting response.stream is what turns the answer into an ordinary one; no
    // sink is inserted either.
    if (request.rawQuery == "refuse") {
      response.status = 403;
      response.body = "refused";
      return;
    }
    // Held over both the insertion and the ready event, so that a concurrent send() cannot put its
    // text ahead of "ready".
    std::lock_guard lock(mutex_);
    sinks_.insert(request.events);
    // Sent before the handler returns, so the sink has to keep it until the head is written: the
    // tests expect the head first. Without a Last-Event-ID the line is "data: " with nothing after
    // it.
    request.events->send("event: ready\ndata: " + request.lastEventId + "\n\n");
    response.set("Content-Type", "text/event-stream");
    response.stream = std::make_shared<Subscription>(*this, request.events);
  }

  void send(const std::string& text) {
    std::lock_guard lock(mutex_);
    for (const auto& sink : sinks_) sink->send(text);
  }

  std::size_t openStreams() {
    std::lock_guard lock(mutex_);
    return sinks_.size();
  }

 private:
  std::mutex mutex_;
  std::set<std::shared_ptr<EventSink>> sinks_;
};

RouteTable streamRoutes(Broadcaster& source) {
  RouteTable routes = echoRoutes();
  // The handler keeps a reference to the source, so each test declares its Broadcaster before the
  // server and thereby destroys it after.
  routes.add(
      "/events",
      [&source](Response& response, const Request& request) { source.open(response, request); },
      Work::kStream);
  return routes;
}

// The head up to its Date field, and what follows it.
std::pair<std::string, std::string> splitAtDate(const std::string& head) {
  // The date differs from run to run, so it is cut out and the rest compared exactly. "A:
  // 1\r\nDate: now\r\nB: 2\r\n\r\n" gives "A: 1\r\n" and "B: 2\r\n\r\n"; the 2 skips the line end
  // of the date. The head must have a Date field.
  const std::size_t date = head.find("Date: ");
  const std::size_t after = head.find("\r\n", date);
  return {head.substr(0, date), head.substr(after + 2)};
}

TEST(ServerStream, OpensWithAHeadWithoutLengthAndCarriesWhatTheSourceSendsUntilTheClientGoes) {
  Broadcaster source;
  RouteTable routes = streamRoutes(source);
  Running server(routes);
  Client client(server.port());
  client.send("GET /events HTTP/1.1\r\nHost: x\r\nLast-Event-ID: 41\r\n\r\n");
  const auto [before, after] = splitAtDate(client.readThrough("\r\n\r\n"));
  EXPECT_EQ(before, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n");
  // As all that follows the date is compared, a Content-Length there would fail the test.
  EXPECT_EQ(after, "Connection: close\r\n\r\n");
  EXPECT_EQ(client.readThrough("\n\n"), "event: ready\ndata: 41\n\n");
  source.send("data: one\n\n");
  source.send("data: two\n\n");
  EXPECT_EQ(client.readThrough("two\n\n"), "data: one\n\ndata: two\n\n");

  client.close();
  // Nothing is sent after the client closes, so the server has to notice the end without a failed
  // write to tell it.
  waitFor([&] { return source.openStreams() == 0; });
}

TEST(ServerStream, AnAnswerThatOpensNoStreamIsAnOrdinaryOne) {
  Broadcaster source;
  RouteTable routes = streamRoutes(source);
  Running server(routes);
  Client client(server.port());
  const Reply refused = client.exchange("GET /events?refuse HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(refused.status, 403u);
  EXPECT_EQ(refused.field("Content-Length"), "7");
  EXPECT_EQ(refused.body, "refused");
  // Kept alive as after any answer.
  EXPECT_EQ(client.exchange("GET /echo HTTP/1.1\r\nHost: x\r\n\r\n").body, "GET /echo ?");
  // Needs no waiting: the refused request never put a sink in the set.
  EXPECT_EQ(source.openStreams(), 0u);
}

TEST(ServerStream, HeadGetsTheHeadAloneAndTheConnectionCloses) {
  Broadcaster source;
  RouteTable routes = streamRoutes(source);
  Running server(routes);
  Client client(server.port());
  client.send("HEAD /events HTTP/1.1\r\nHost: x\r\n\r\n");
  // Returns only when the server closes. The source sent its ready event here as well, and the
  // exact comparison of `after` shows that none of it reached the wire.
  const auto [before, after] = splitAtDate(client.readToEnd());
  EXPECT_EQ(before, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n");
  EXPECT_EQ(after, "Connection: close\r\n\r\n");
  waitFor([&] { return source.openStreams() == 0; });
}

TEST(ServerStream, AQuietStreamGetsAComment) {
  Broadcaster source;
  RouteTable routes = streamRoutes(source);
  ServerLimits limits;
  limits.streamHeartbeat = 20ms;
  Running server(routes, limits);
  Client client(server.port());
  client.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  // Takes the ready event whole, so that the next blank line found is the end of a ping.
  client.readThrough("event: ready\ndata: \n\n");
  EXPECT_EQ(client.readThrough("\n\n"), ": ping\n\n");
  EXPECT_EQ(client.readThrough("\n\n"), ": ping\n\n");
}

TEST(ServerStream, AClientThatFallsBehindIsDroppedAndOneThatReadsIsNot) {
  Broadcaster source;
  RouteTable routes = streamRoutes(source);
  ServerLimits limits;
  limits.streamBacklog = 4096;
  Running server(routes, limits);
  Client reading(server.port());
  reading.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  reading.readThrough("event: ready\ndata: \n\n");
  Client stuck;
  stuck.setReceiveBuffer(4096);
  stuck.connect(server.port());
  stuck.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  // Both streams must be open first, or the loop below would end before it sent anything.
  waitFor([&] { return source.openStreams() == 2; });

  const std::string piece = "data: " + std::string(1000, 'x') + "\n\n";
  // The sockets take in the first pieces for the stuck client, so how many it needs is not fixed.
  // The bound of 10000 pieces of 1008 bytes comes to about 10 MB.
  for (int i = 0; source.openStreams() == 2; ++i) {
    ASSERT_LT(i, 10000) << "the client that reads nothing was never dropped";
    source.send(piece);
    // Reading each piece before the next is sent keeps this client from falling behind, which
    // leaves only the stuck one to be dropped.
    EXPECT_EQ(reading.readThrough("\n\n"), piece);
  }
  EXPECT_EQ(source.openStreams(), 1u);
  // The dropped stream ends (with a reset) once what reached the client is read.
  while (stuck.readSome(64 * 1024) > 0) {
  }
  source.send("data: still here\n\n");
  EXPECT_EQ(reading.readThrough("\n\n"), "data: still here\n\n");
}

TEST(ServerStream, StoppingTheServerEndsItsStreams) {
  Broadcaster source;
  RouteTable routes = streamRoutes(source);
  // Declared outside the block to outlive the server, and unconnected because the port is known
  // only once the server listens.
  Client client;
  {
    Running server(routes);
    client.connect(server.port());
    client.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
    client.readThrough("event: ready\ndata: \n\n");
  }
  // Checked without waiting: the streams must be gone by the time ~Running returns.
  EXPECT_EQ(source.openStreams(), 0u);
  EXPECT_EQ(client.readSome(4096), 0u);
}

}  // namespace
}  // namespace vlet::http
