// The server at the edges of its threads: failures where a connection is taken or where a
// worker's result is handed back must cost at most that connection, never the accepting
// loop or the process.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "http/failing_allocations.h"
#include "http/server.h"
#include "http/server_harness.h"

namespace vlet::http {
namespace {

TEST(ServerEdges, AcceptingGoesOnWhenAConnectionCannotBeSetUp) {
  RouteTable routes = echoRoutes();
  Running server(routes);
  // Once the server is accepting, the first allocation on its accepting thread fails,
  // wherever it is made: in setting up the next connection, which is then dropped without a
  // word, or in arming the accept after it, which the accepting loop arms again.
  Client(server.port()).exchange("GET /echo HTTP/1.1\r\n\r\n");
  failAllocations(server.acceptingThread(), 1);
  {
    Client doomed(server.port());
    doomed.send("GET /echo HTTP/1.1\r\n\r\n");
    const Reply reply = doomed.read();
    if (reply.complete) {
      EXPECT_EQ(reply.body, "GET /echo ?");
    }
  }
  EXPECT_EQ(stopFailingAllocations(), 0) << "no allocation failed";
  Client client(server.port());
  EXPECT_EQ(client.exchange("GET /echo HTTP/1.1\r\n\r\n").body, "GET /echo ?");
}

// Clients that reset their connection before the server takes it must not end serving: each
// host reports such a connection to the accepting side in its own way.
TEST(ServerEdges, ClientsResettingBeforeBeingTakenDoNotEndServing) {
  RouteTable routes = echoRoutes();
  Running server(routes);
  for (int i = 0; i < 1000; ++i) Client(server.port()).reset();
  Client client(server.port());
  EXPECT_EQ(client.exchange("GET /echo HTTP/1.1\r\n\r\n").body, "GET /echo ?");
}

// A handler that throws after asking for allocations on its thread to fail: the handling of
// its exception then meets the failures.
TEST(ServerEdges, AHandlerFailureCostsOnlyItsConnection) {
  std::atomic<int> failures = 0;
  auto throwing = [&failures](Response&, const Request&) {
    failAllocations(std::this_thread::get_id(), failures);
    throw 7;
  };
  RouteTable routes = echoRoutes();
  routes.add("/throws", throwing, Work::kBlocking);
  routes.add("/throws quickly", throwing, Work::kQuick);
  Running server(routes);
  struct Case {
    std::string name;
    std::string target;
    int failures;
  };
  const Case cases[] = {
      {"worker", "/throws", 0},
      {"worker, one allocation failing", "/throws", 1},
      {"worker, every allocation failing", "/throws", kEveryAllocation},
      {"I/O thread", "/throws%20quickly", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    failures = c.failures;
    Client client(server.port());
    client.send("GET " + c.target + " HTTP/1.1\r\n\r\n");
    std::string all = client.readToEnd();
    stopFailingAllocations();
    EXPECT_EQ(all.substr(0, 36), "HTTP/1.1 500 Internal Server Error\r\n");
    EXPECT_NE(all.find("\r\nConnection: close\r\n"), std::string::npos);
    Client next(server.port());
    EXPECT_EQ(next.exchange("GET /blocking%20echo HTTP/1.1\r\n\r\n").body, "GET /blocking echo ?");
  }
}

}  // namespace
}  // namespace vlet::http
