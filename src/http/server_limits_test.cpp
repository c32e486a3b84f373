// The server's limits: many unfinished request heads share one budget, and a connection
// lingers after its last answer for a while only.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "http/process_measures.h"
#include "http/server.h"
#include "http/server_harness.h"

namespace vlet::http {
namespace {

using namespace std::chrono_literals;

TEST(ServerLimits, UnfinishedHeadsShareOneBudget) {
  constexpr std::size_t kBudget = 1 << 20;
  constexpr int kClients = 64;
  RouteTable routes = echoRoutes();
  Running server(routes, {.headBudget = kBudget});
  Client(server.port()).exchange("GET /echo HTTP/1.1\r\n\r\n");
  [[maybe_unused]] const testing_support::ResidentPeak peak;

  // Each sends most of a 384 KiB head and stops: 24 MiB would be held without a budget.
  const std::string unfinished =
      "GET /echo?held HTTP/1.1\r\nX-Fill: " + std::string(384 << 10, 'a');
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<Client>(server.port()));
    clients.back()->send(unfinished);
  }
  // Meanwhile a request of a usual size is answered.
  Client fresh(server.port());
  EXPECT_EQ(fresh.exchange("GET /echo?fresh HTTP/1.1\r\n\r\n").body, "GET /echo ?fresh");
  EXPECT_LE(server.server().counters().headBytes, kBudget);

  // Each head is finished now: those that stayed within the budget are answered, the others
  // were refused when they would have passed it.
  int answered = 0;
  int refused = 0;
  for (auto& client : clients) {
    client->send("\r\n\r\n");
    Reply reply = client->read();
    ASSERT_TRUE(reply.complete);
    if (reply.status == 200) {
      EXPECT_EQ(reply.body, "GET /echo ?held");
      ++answered;
      continue;
    }
    EXPECT_EQ(reply.status, 503u);
    EXPECT_EQ(reply.field("Connection"), "close");
    ++refused;
  }
  EXPECT_GE(answered, 1);
  EXPECT_GE(refused, 1);
  EXPECT_EQ(answered + refused, kClients);
  EXPECT_EQ(server.server().counters().headBytes, 0u);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The test's own share of the peak (the head it sends, the replies) is small beside that.
  // (The sanitizers' allocators keep freed blocks aside and pad or shadow every block, so
  // under them the resident figure says nothing about what the server holds.)
  // Where the host cannot measure the peak (Windows), the budget's own count above is all
  // that says what the heads held.
  if (const auto growth = peak.growthKiB()) {
    EXPECT_LT(*growth, 8u << 10) << "KiB more at the peak than before";
  }
#endif
}

// After its last answer a connection reads on until the client closes, so that closing does
// not reset the answer away; a client that never closes must not keep it for good.
TEST(ServerLimits, AConnectionLingersAfterItsLastAnswerForAWhileOnly) {
  RouteTable routes = echoRoutes();
  Running server(routes, {.linger = 200ms});
  struct Case {
    const char* name;
    std::string request;
    std::string statusLine;
  };
  const Case cases[] = {
      {"bad request", "GET /echo HTTP/1.1\r\nNo colon here\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n"},
      {"Connection: close", "GET /echo HTTP/1.1\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 200 OK\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(server.port());
    client.send(c.request);
    // The server has ended its side; the client keeps its own open and sends nothing.
    EXPECT_EQ(client.readToEnd().substr(0, c.statusLine.size()), c.statusLine);
    waitFor([&] { return server.server().counters().openConnections == 0; });
  }
}

}  // namespace
}  // namespace vlet::http
