// The service's start-up sequence: the instance lock, the key, the routes, then serving on
// the first usable candidate port.
#pragma once

#include <array>
#include <span>
#include <string>

namespace vlet {

inline constexpr const char* kListenHost = "127.0.0.1";
inline constexpr std::array<int, 5> servicePorts = {31248, 32496, 34992, 39984, 49968};
inline constexpr const char* kLockFileName = "vlet.lock";

// The candidate ports in the order they are tried, as "31248, 32496, ...".
std::string portList();

// Runs the service until no candidate port is left. Once it listens it writes one line on
// standard error: its version, address, working directory (lock and key) and font directories;
// before that line, a key file that other users may read is named in a line of its own.
// Returns the process exit status: 0 after
// "--help" or "--version" has been answered, or when another instance already holds the lock
// (after the line "An instance already exists" on standard output), 2 for any other argument
// or a malformed key, 1 when the lock cannot be taken for
// another reason or no candidate port can be listened on (each after one line on standard
// error). `arguments` excludes the program name.
int runService(std::span<const char* const> arguments);

}  // namespace vlet
