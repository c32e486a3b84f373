// The server under many unfinished request heads: what they hold together stays within the
// budget, the head that would pass it is refused, and everybody else is served.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "http/process_measures.h"
#include "http/server.h"
#include "http/server_harness.h"

namespace vlet::http {
namespace {

TEST(ServerLimits, UnfinishedHeadsShareOneBudget) {
  constexpr std::size_t kBudget = 1 << 20;
  constexpr int kClients = 64;
  RouteTable routes = echoRoutes();
  Running server(routes, {.headBudget = kBudget});
  Client(server.port()).exchange("GET /echo HTTP/1.1\r\n\r\n");
  [[maybe_unused]] const testing::ResidentPeak peak;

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

}  // namespace
}  // namespace vlet::http
