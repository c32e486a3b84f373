// The listener, the accept loop and the threads that serve connections.
#include "http/server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <charconv>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "http/accept_failure.h"
#include "http/blocking_executor.h"
#include "http/connection.h"
#include "http/connection_tally.h"
#include "http/file_sender.h"
#include "http/freed_memory.h"
#include "http/head_budget.h"
#include "http/listener.h"

namespace vlet::http {
namespace {

namespace net = boost::asio;
using boost::system::error_code;
using net::ip::tcp;

// Two I/O threads carry all connections; they never block. Each has an I/O context of its
// own and serves the connections handed to it, so a request never crosses threads and no
// thread has to wake another: a shared context costs several system calls per request.
constexpr std::size_t kIoThreads = 2;
// The thread that runs the server accepts and serves no connection. Asio keeps the
// bookkeeping of every socket it ever registered for reuse, made by the accepting thread, so
// that thread allocates nothing else that lives long: were connections made there too, the
// kept blocks would sit between their freed ones and hold those pages after they closed.
constexpr std::size_t kAcceptingContexts = 1;
constexpr auto kFirstBackoff = std::chrono::milliseconds(5);
constexpr auto kLastBackoff = std::chrono::seconds(1);
// When accepting fails for want of descriptors, each I/O thread closes this many of its
// longest idle connections: room for the new connection and for the files its request opens.
constexpr std::size_t kIdleClosedForRoom = 8;

// Counts what is in flight towards the next accept: the accept itself, or the timer before a
// retry. Asio drops an accept's completion without calling it when setting up the accepted
// socket throws (it needs memory for that); the count goes down with it, so the accepting
// thread can see that nothing will accept again and arm anew.
class InFlight {
 public:
  explicit InFlight(int& count) : count_(&count) { ++count; }
  InFlight(InFlight&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
  InFlight& operator=(InFlight&&) = delete;
  ~InFlight() {
    if (count_ != nullptr) --*count_;
  }

 private:
  int* count_;
};

Result<tcp::endpoint> parseAddress(const std::string& address) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return fail("listen " + address + ": missing port");
  std::string host = address.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  std::string_view portText = std::string_view(address).substr(colon + 1);
  std::uint16_t port = 0;
  auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (portText.empty() || ec != std::errc() || end != portText.data() + portText.size())
    return fail("listen " + address + ": invalid port");
  error_code bad;
  auto ip = net::ip::make_address(host, bad);
  if (bad) return fail("listen " + address + ": invalid host \"" + host + "\"");
  return tcp::endpoint(ip, port);
}

}  // namespace

struct Server::State {
  State(const RouteTable& table, BlockingExecutor& executor, const ServerLimits& serverLimits)
      : routes(table),
        limits(serverLimits),
        headBudget(serverLimits.headBudget),
        workers(executor) {}

  net::io_context& io() { return *contexts.front(); }

  void accept() {
    const std::size_t index = nextContext++ % kIoThreads;
    net::io_context& target = *contexts[kAcceptingContexts + index];
    acceptor.async_accept(target, [this, index, inFlight = InFlight(inFlightToAccept)](
                                      error_code ec, tcp::socket socket) {
      if (!ec) {
        backoff = kFirstBackoff;
        startConnection(std::move(socket), threads[index]);
        return accept();
      }
      if (stopping) return;
      if (isConnectionGoneBeforeTaken(ec)) return accept();
      if (isPassingAcceptFailure(ec)) {
        acceptsWaitedOut.fetch_add(1, std::memory_order_relaxed);
        if (isDescriptorShortage(ec)) makeRoom(0, 0);
        return retryLater();
      }
      failure = "accept " + address + ": " + ec.message();
      stopAll();
    });
  }

  // Hands the socket to the thread of its context, which makes the connection in its own
  // memory. A connection that cannot be set up (memory ran out) is dropped, which closes its
  // socket.
  void startConnection(tcp::socket socket, ThreadConnections& thread) noexcept {
    try {
      auto executor = socket.get_executor();
      net::post(executor, [this, &thread, socket = std::move(socket)]() mutable noexcept {
        makeConnection(std::move(socket), thread);
      });
    } catch (...) {
    }
  }

  void makeConnection(tcp::socket socket, ThreadConnections& thread) noexcept {
    try {
      error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto made = std::make_unique<Connection>(std::move(socket), routes, workers, headBudget,
                                               limits, thread);
      connections.opened();
      // Counted open from here: even should making the shared owner fail, it deletes the
      // connection through Closing, which counts it closed.
      std::shared_ptr<Connection> connection(made.release(), Closing{&connections});
      connection->start();
    } catch (...) {
    }
  }

  // Deletes a connection that has ended. Once many have ended, the memory they held goes back
  // to the system: a burst of idle connections would otherwise leave the process at its peak.
  struct Closing {
    ConnectionTally* tally;
    void operator()(Connection* connection) const noexcept {
      delete connection;
      if (tally->closed()) returnFreedMemory();
    }
  };

  // Out of descriptors: an idle connection can always be closed (its client connects again
  // when it has something to ask), so that a new one is not locked out. Each I/O thread in
  // turn, from `index` on, closes its longest idle connections; the last hands the count back
  // to the accepting thread, which accepts at once if any closed rather than at the end of its
  // pause. Should a step fail for want of memory, the pause still ends.
  void makeRoom(std::size_t index, std::size_t closed) noexcept {
    try {
      if (index == kIoThreads) {
        if (closed > 0) net::post(io(), [this] { timer.cancel(); });
        return;
      }
      net::post(*contexts[kAcceptingContexts + index], [this, index, closed] {
        makeRoom(index + 1, closed + threads[index].closeLongestIdle(kIdleClosedForRoom));
      });
    } catch (...) {
    }
  }

  void retryLater() {
    timer.expires_after(backoff);
    backoff = std::min<std::chrono::steady_clock::duration>(backoff * 2, kLastBackoff);
    timer.async_wait([this, inFlight = InFlight(inFlightToAccept)](error_code) {
      if (!stopping) accept();
    });
  }

  // Arms the next accept unless something is in flight towards it or serving is ending;
  // false when arming failed (it takes memory).
  bool keepAccepting() noexcept {
    if (inFlightToAccept > 0 || stopping || failure) return true;
    try {
      accept();
      return true;
    } catch (...) {
      return false;
    }
  }

  void stopAll() {
    for (auto& context : contexts) context->stop();
  }

  // A completion handler that throws ends only the work it belonged to; serving goes on. On
  // the accepting thread that work may have been the next accept, so before serving on, the
  // loop arms accepting again when nothing is in flight towards it; if even that fails, it
  // serves the connections it has and tries again after a pause.
  void runLoop(net::io_context& context, bool accepting) {
    while (!context.stopped()) {
      const bool armed = !accepting || keepAccepting();
      try {
        if (armed) {
          context.run();
        } else {
          context.run_for(kLastBackoff);
        }
      } catch (...) {
      }
    }
  }

  static std::vector<std::unique_ptr<net::io_context>> makeContexts() {
    std::vector<std::unique_ptr<net::io_context>> made;
    // A concurrency hint of 1: each context is run by exactly one thread.
    for (std::size_t i = 0; i < kAcceptingContexts + kIoThreads; ++i)
      made.push_back(std::make_unique<net::io_context>(1));
    return made;
  }

  const RouteTable& routes;
  // Connections draw on these until they are destroyed, with the contexts: declared before
  // them.
  const ServerLimits limits;
  HeadBudget headBudget;
  ConnectionTally connections;
  // Used by the accepting thread only, and by the contexts' destruction: declared before them.
  int inFlightToAccept = 0;
  // The connections each context serves; they count and list themselves until they are
  // destroyed, with the contexts: declared before them.
  std::array<ThreadConnections, kIoThreads> threads{};
  std::vector<std::unique_ptr<net::io_context>> contexts = makeContexts();
  // Keeps the contexts without a listener running while they have no connection.
  std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning = [this] {
    std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
    for (auto& context : contexts) guards.push_back(net::make_work_guard(*context));
    return guards;
  }();
  std::size_t nextContext = 0;
  tcp::acceptor acceptor{io()};
  net::steady_timer timer{io()};
  std::chrono::steady_clock::duration backoff = kFirstBackoff;
  std::atomic<std::uint64_t> acceptsWaitedOut = 0;
  std::string address;
  std::optional<std::string> failure;
  std::atomic<bool> stopping = false;
  // The Blocking routes' tasks, run by the executor the server was given; waited for before
  // the connections and contexts they use are torn down: declared after them.
  PostedTasks workers;
};

Server::Server(const RouteTable& routes, BlockingExecutor& blocking, ServerLimits limits)
    : state_(std::make_unique<State>(routes, blocking, limits)) {}

// Members go last-made-first: the Blocking routes' tasks are waited for before the
// connections and the I/O contexts they use are torn down.
Server::~Server() { stop(); }

Result<std::uint16_t> Server::listen(const std::string& address) {
  auto endpoint = parseAddress(address);
  if (!endpoint) return propagate(endpoint);
  auto local = openListener(state_->acceptor, *endpoint, address);
  if (!local) return propagate(local);
  state_->address = address;
  return local->port();
}

Result<void> Server::run() {
  if (!state_->acceptor.is_open()) return fail("serve: not listening");
  std::vector<std::thread> others;
  for (std::size_t i = 1; i < state_->contexts.size(); ++i)
    others.emplace_back([this, i] { state_->runLoop(*state_->contexts[i], false); });
  state_->runLoop(state_->io(), true);
  for (auto& thread : others) thread.join();
  if (state_->failure) return fail(*state_->failure);
  return {};
}

void Server::stop() {
  state_->stopping = true;
  state_->stopAll();
}

Server::Counters Server::counters() const {
  Counters counters;
  counters.acceptsWaitedOut = state_->acceptsWaitedOut.load(std::memory_order_relaxed);
  counters.headBytes = state_->headBudget.held();
  counters.openConnections = state_->connections.open();
  return counters;
}

Result<void> serve(const std::string& address, const RouteTable& routes,
                   BlockingExecutor& blocking) {
  Server server(routes, blocking);
  auto port = server.listen(address);
  if (!port) return propagate(port);
  return server.run();
}

}  // namespace vlet::http
