// Serving that fails after start-up ends the process with its cause instead of moving on to
// another port. Linux lets a test break the listener under a running server: shutting down a
// listening socket makes its pending and later accepts fail with EINVAL, which no pause mends.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "http/router.h"
#include "service/startup.h"

namespace vlet {
namespace {

// The descriptor of this process's listening socket on 127.0.0.1:`port`, or -1.
int listenerOn(int port) {
  for (int fd = 0; fd < 1024; ++fd) {
    int listening = 0;
    socklen_t size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) {
      continue;
    }
    sockaddr_in local{};
    socklen_t localSize = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
    if (local.sin_family == AF_INET && ntohs(local.sin_port) == port) return fd;
  }
  return -1;
}

// What one run of serveOnFirstUsablePort saw, shared with its thread so that a run the hang
// guard gives up on never outlives what it writes to.
struct ServingRun {
  http::BlockingExecutor blocking{1, 1};
  http::RouteTable routes;
  std::ostringstream errors;
  std::atomic<int> announced = 0;
  std::array<std::promise<std::string>, 2> addresses;
  std::promise<int> status;
};

// Makes accepting on the listener at `address` ("127.0.0.1:PORT") fail for good.
void breakListener(const std::string& address) {
  const int port = std::stoi(address.substr(address.rfind(':') + 1));
  const int fd = listenerOn(port);
  ASSERT_NE(fd, -1) << "no listener on " << address;
  ASSERT_EQ(::shutdown(fd, SHUT_RD), 0);
}

TEST(Startup, ServingThatFailsGoesOnToTheNextPortAndEndsWhenNoneIsLeft) {
  auto run = std::make_shared<ServingRun>();
  auto first = run->addresses[0].get_future();
  auto second = run->addresses[1].get_future();
  auto status = run->status.get_future();
  static constexpr std::array<int, 2> ports = {0, 0};
  std::thread([run] {
    const int result = serveOnFirstUsablePort(
        run->routes, run->blocking, ports,
        [&run](const std::string& at) {
          if (const int n = run->announced++; n < 2) run->addresses[n].set_value(at);
        },
        run->errors);
    run->status.set_value(result);
  }).detach();

  ASSERT_EQ(first.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  breakListener(first.get());
  ASSERT_EQ(second.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "did not go on to the next port after accepting failed for good";
  EXPECT_EQ(run->errors.str(), "") << "a failed run is not reported";
  breakListener(second.get());

  ASSERT_EQ(status.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "still serving after accepting failed for good on every port";
  EXPECT_EQ(status.get(), 1);
  EXPECT_EQ(run->announced.load(), 2);
  EXPECT_EQ(run->errors.str(), "vlet: cannot listen on 127.0.0.1 at any of the ports 0, 0\n");
}

}  // namespace
}  // namespace vlet
