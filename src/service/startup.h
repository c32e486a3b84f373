// The service's start-up sequence: the instance lock, the key, the routes, then serving on
// the first usable candidate port.
#pragma once

#include <functional>
#include <iosfwd>
#include <span>
#include <string>

#include "http/blocking_executor.h"
#include "http/router.h"

namespace vlet {

inline constexpr const char* kListenHost = "127.0.0.1";
inline constexpr const char* kLockFileName = "vlet.lock";

// `ports` in their order, as "31248, 32496, ...".
std::string portList(std::span<const int> ports);

// Runs the service until no candidate port is left. Once it listens it writes one line on
// standard error: its version, address, working directory (lock and key) and font directories;
// before that line, a key file that other users may read is named in a line of its own.
// Returns the process exit status: 0 after
// "--help" or "--version" has been answered, or when another instance already holds the lock
// (after the line "An instance already exists" on standard output), 2 for any other argument
// or a malformed key, 1 when the lock cannot be taken for
// another reason or no candidate port is left to serve on (each after one line on standard
// error). `arguments` excludes the program name.
int runService(std::span<const char* const> arguments);

// The serving step of runService: listens on kListenHost at the first of `ports` that can be
// listened on, keeps that listener, calls `announce` with its address ("127.0.0.1:PORT") and
// serves `routes` there, on the listener it opened (never closed and bound again). When
// accepting fails there for good, goes on to the next port of `ports`; a port is tried once.
// Returns the exit status: 1 after the line "vlet: cannot listen on 127.0.0.1 at any of the
// ports PORTS" on `errors` when no port is left, 0 when the server was stopped.
int serveOnFirstUsablePort(const http::RouteTable& routes, http::BlockingExecutor& blocking,
                           std::span<const int> ports,
                           const std::function<void(const std::string&)>& announce,
                           std::ostream& errors);

}  // namespace vlet
