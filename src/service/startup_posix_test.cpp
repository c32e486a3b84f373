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
  std::promise<std::string> firstAddress;
  std::promise<int> status;
};

TEST(Startup, ServingThatFailsEndsWithItsCauseAndDoesNotMoveOn) {
  auto run = std::make_shared<ServingRun>();
  auto address = run->firstAddress.get_future();
  auto status = run->status.get_future();
  // Two candidates: the second would listen at once if the failure of the first moved on.
  static constexpr std::array<int, 2> ports = {0, 0};
  std::thread([run] {
    const int result = serveOnFirstUsablePort(
        run->routes, run->blocking, ports,
        [&run](const std::string& at) {
          if (run->announced++ == 0) run->firstAddress.set_value(at);
        },
        run->errors);
    run->status.set_value(result);
  }).detach();

  ASSERT_EQ(address.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const std::string at = address.get();
  const int port = std::stoi(at.substr(at.rfind(':') + 1));
  const int fd = listenerOn(port);
  ASSERT_NE(fd, -1) << "no listener on " << at;
  ASSERT_EQ(::shutdown(fd, SHUT_RD), 0);

  ASSERT_EQ(status.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "still serving after accepting failed for good";
  EXPECT_EQ(status.get(), 3);
  EXPECT_EQ(run->announced.load(), 1);
  // The cause names the address as the server was asked for it (port 0 here).
  EXPECT_EQ(run->errors.str(),
            "vlet: serving on " + at + " failed: accept 127.0.0.1:0: Invalid argument\n");
}

}  // namespace
}  // namespace vlet
