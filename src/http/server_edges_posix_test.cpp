// The server when the process runs out of descriptors, which only POSIX hosts let a test bring
// about: the soft limit on open files can be lowered below what the process holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http/server.h"
#include "http/server_harness.h"
#include "testing/descriptors_exhausted_posix.h"

namespace vlet::http {
namespace {

TEST(ServerEdges, BacksOffWhileDescriptorsRunOut) {
  using namespace std::chrono_literals;
  std::promise<void> release;
  std::atomic<bool> holding = false;
  RouteTable routes = echoRoutes();
  routes.add(
      "/hold",
      [&holding, released = release.get_future().share()](Response& response,
                                                          const Request& request) {
        holding = true;
        released.wait();
        echo(response, request);
      },
      Work::kBlocking);
  Running server(routes);
  // Shows the server accepting. The connection stays open until the end, busy with a request:
  // were the server to close it (as it closes idle ones) after the descriptors ran out, the
  // one it freed would let an accept succeed and start the pauses again from the shortest.
  Client first(server.port());
  first.exchange("GET /echo HTTP/1.1\r\n\r\n");
  first.send("GET /hold HTTP/1.1\r\n\r\n");
  waitFor([&] { return holding.load(); });
  auto waitedOut = [&server] { return server.server().counters().acceptsWaitedOut; };
  Client waiting;  // its descriptor is taken before they run out
  {
    testkit::DescriptorsExhausted exhausted;
    waiting.connect(server.port());  // completes in the backlog; accepting it fails
    waitFor([&] { return waitedOut() >= 1; });
    // Failures counted from here on come after the first pause at the earliest. A server that
    // retried at once would fail thousands of times in the span the pauses take. The clock is
    // read before the count: read after it, a pause of this thread between the two would let
    // one of the counted failures happen before the start of the measured span.
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t seen = waitedOut();
    waitFor([&] { return waitedOut() >= seen + 4; });
    EXPECT_GE(std::chrono::steady_clock::now() - start, 10ms + 20ms + 40ms);
  }
  // With descriptors to spare again, the waiting connection is taken and served.
  EXPECT_EQ(waiting.exchange("GET /echo HTTP/1.1\r\n\r\n").body, "GET /echo ?");
  release.set_value();
  EXPECT_EQ(first.read().body, "GET /hold ?");
}

// Idle connections must not lock a new client out: out of descriptors, the server closes those
// idle the longest to take it. More are idle than it closes for one connection, so the newest
// stays open.
TEST(ServerEdges, IdleConnectionsMakeRoomWhenDescriptorsRunOut) {
  RouteTable routes = echoRoutes();
  Running server(routes);
  std::vector<std::unique_ptr<Client>> idle;  // oldest first
  for (int i = 0; i < 64; ++i) {
    idle.push_back(std::make_unique<Client>(server.port()));
    EXPECT_EQ(idle.back()->exchange("GET /echo HTTP/1.1\r\n\r\n").body, "GET /echo ?");
  }
  Client fresh;  // its descriptor is taken before they run out
  testkit::DescriptorsExhausted exhausted;
  fresh.connect(server.port());
  EXPECT_EQ(fresh.exchange("GET /echo?fresh HTTP/1.1\r\n\r\n").body, "GET /echo ?fresh");
  EXPECT_EQ(idle.front()->readToEnd(), "");
  EXPECT_EQ(idle.back()->exchange("GET /echo?newest HTTP/1.1\r\n\r\n").body, "GET /echo ?newest");
}

}  // namespace
}  // namespace vlet::http
