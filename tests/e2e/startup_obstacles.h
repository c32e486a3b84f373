// What each host can put where the service looks for its lock and key files, for the start-up
// scenarios that hold on every host. Each host's file (startup_obstacles_posix.cpp,
// startup_obstacles_windows.cpp) names its own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vlet::e2e {

struct Obstacle {
  std::string what;
  // Puts it into the service's working directory.
  std::function<void(const std::filesystem::path& dir)> place;
  // The line the service writes to standard error when it meets it.
  std::string error;
};

// Things in the lock file's place that keep the lock from being taken, though no instance runs.
std::vector<Obstacle> lockObstacles();

// Things in the key file's place that are no regular file and must not hold the start.
std::vector<Obstacle> keyObstacles();

}  // namespace vlet::e2e
