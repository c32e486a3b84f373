// The service's start-up sequence: the instance lock, the key, the routes, then serving on
// the first usable candidate port.
#pragma once

#include <array>

namespace vlet {

inline constexpr const char* kListenHost = "127.0.0.1";
inline constexpr std::array<int, 5> servicePorts = {31248, 32496, 34992, 39984, 49968};
inline constexpr const char* kLockFileName = "vlet.lock";

// Runs the service until no candidate port is left; returns the process exit status.
int runService();

}  // namespace vlet
