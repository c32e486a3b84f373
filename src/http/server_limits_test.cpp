// The server under many unfinished request heads: what they hold together stays within the
// budget, the head that would pass it is refused, and everybody else is served.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "http/server.h"
#include "http/server_harness.h"

namespace vlet::http {
namespace {

// A figure of /proc/self/status in KiB, such as "VmRSS" (resident now) or "VmHWM" (the
// peak since the start, or since the last resetPeakResident).
std::size_t statusKiB(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  std::size_t value = 0;
  while (status >> key) {
    if (key == name + ":" && status >> value) return value;
    status.ignore(1 << 10, '\n');
  }
  ADD_FAILURE() << "no " << name << " in /proc/self/status";
  return 0;
}

void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

TEST(ServerLimits, UnfinishedHeadsShareOneBudget) {
  constexpr std::size_t kBudget = 1 << 20;
  constexpr int kClients = 64;
  RouteTable routes = echoRoutes();
  Running server(routes, {.headBudget = kBudget});
  Client(server.port()).exchange("GET /echo HTTP/1.1\r\n\r\n");
  resetPeakResident();
  [[maybe_unused]] const std::size_t before = statusKiB("VmRSS");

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
  EXPECT_LT(statusKiB("VmHWM") - before, 8u << 10) << "KiB more at the peak than before";
#endif
}

}  // namespace
}  // namespace vlet::http
