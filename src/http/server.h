// The HTTP/1.1 server: listens on one address and serves the route table. Idle connections
// and slow readers of requests have no time limit; a client that stops taking its answer, and
// a connection lingering after its last answer, do. A few I/O threads serve every connection
// asynchronously; Blocking routes run on the blocking executor that whoever builds the server
// gives it.
//
// The threads of the service, and what runs on each:
//
// | thread                      | how many                 | what runs on it                      |
// |-----------------------------|--------------------------|--------------------------------------|
// | main                        | 1                        | start-up; then Server::run: accepts  |
// |                             |                          | connections and hands them on        |
// | I/O threads (Server::run)   | 2, one io_context each   | every connection: reading requests,  |
// |                             |                          | Quick handlers, writing and sending  |
// |                             |                          | files; never blocks                  |
// | blocking executor           | 8, started by start-up   | Blocking handlers (list, file, face) |
// | (http/blocking_executor.h)  | at the service's priority| and the font files a list reads, as  |
// |                             |                          | many at a time as cores, 4 at most   |
// | font watcher                | 1 while any event stream | the font directories' notifications  |
// | (service/font_event_feed.h) | is open, none otherwise  | on an I/O context of its own, and    |
// |                             |                          | each batch handed to every stream    |
//
// Event streams (Stream routes) are connections like any other: they cost no thread, only a
// read and a timer waiting on their I/O thread. The watcher has a thread of its own rather
// than a place on these I/O contexts: the route table and its feed are made before any server
// and outlive each one (start-up may serve on several ports in turn), and its thread comes
// and goes with the first and last stream.
//
// Thread-locals kept because they pay: FreeType's instance on each thread that reads fonts
// (fontset/freetype_handles.cpp: one per thread, as FreeType asks, made once, not per file),
// the file buffer of each reading thread (base/file_view.cpp: a list reads thousands of
// files into it instead of allocating each; the executor's idle hook gives it back), and
// the date text of each I/O thread (response_head.cpp: made once a second, not per answer).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/error.h"
#include "http/blocking_executor.h"
#include "http/router.h"

namespace vlet::http {

struct ServerLimits {
  // What unfinished request heads may hold in total, across connections, past the few KiB
  // that each connection may hold of one. A head that would take more is refused with 503
  // and its connection closed. (A single head is refused with 431 past 1 MiB.)
  std::size_t headBudget = 64 << 20;
  // A write of an answer that moves not a byte for this long ends its connection (at once,
  // with a reset): a client that asks and never reads would otherwise hold its answer, up to
  // a whole font, for as long as it stays connected. Each byte the client takes starts the
  // span again, so a slow reader is served to the end. Checked four times per span.
  std::chrono::milliseconds stalledWrite = std::chrono::seconds(60);
  // After its last answer (Connection: close, or an error that ends the connection), a
  // connection reads and drops what the client still sends, so that closing does not reset
  // the answer away before the client has read it, until the client closes, or for at most
  // this long, or for at most 4 MiB.
  std::chrono::milliseconds linger = std::chrono::seconds(5);
  // An event stream (a Stream route's answer) sends a comment line this often, so that an idle
  // stream survives proxies and shows the client that the service lives.
  std::chrono::milliseconds streamHeartbeat = std::chrono::seconds(15);
  // An event stream whose client leaves more than this many bytes of events unsent is dropped
  // (with a reset); the client reconnects and catches up. The stream's socket holds only a few
  // KiB for the client beyond them, so what the client has not read stays close to this.
  std::size_t streamBacklog = 64 << 10;
};

class Server {
 public:
  // `routes` must outlive the server and stay unchanged while it serves. Blocking routes run
  // on `blocking`, which must outlive the server; the server waits, as it goes, for those it
  // handed over.
  Server(const RouteTable& routes, BlockingExecutor& blocking, ServerLimits limits = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens the listener on "host:port" (a literal IPv4 address, or an IPv6 one in brackets;
  // port 0 picks a free port), and returns the port it listens on. Fails
  // with "listen <address>: <cause>" (bad address or port) or "<step> <address>: <cause>"
  // for the open, bind and listen steps.
  [[nodiscard]] Result<std::uint16_t> listen(const std::string& address);

  // Serves until accepting fails for good (then returns "accept <address>: <cause>") or
  // stop() is called (then succeeds). Passing failures such as running out of descriptors
  // are waited out, with pauses that grow while they last; when descriptors run out, the
  // connections idle the longest (waiting for a request) are closed to make room, and
  // accepting resumes as soon as they are. Call once, after listen.
  [[nodiscard]] Result<void> run();

  // Makes run() return soon; safe from any thread.
  void stop();

  // What the server has met so far, for tests and diagnostics; safe from any thread.
  struct Counters {
    // Accepts that failed for a passing reason, each followed by a pause (5 ms at first,
    // doubling up to 1 s, back to 5 ms after a connection is taken).
    std::uint64_t acceptsWaitedOut = 0;
    // What unfinished heads draw from ServerLimits::headBudget now.
    std::size_t headBytes = 0;
    // Connections open now (taken and not yet destroyed).
    std::size_t openConnections = 0;
  };
  Counters counters() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Listens on `address` and serves `routes`, the Blocking ones on `blocking`, until that fails,
// returning the failure. Each call has a server of its own, so it can be called again on
// another address.
[[nodiscard]] Result<void> serve(const std::string& address, const RouteTable& routes,
                                 BlockingExecutor& blocking);

}  // namespace vlet::http
