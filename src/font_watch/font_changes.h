// What changed below the font directories, as one batch: the font files (and folders) whose
// paths appeared, disappeared or were written, or only "something changed" when the system's
// queue of notifications overflowed.
#pragma once

#include <string>
#include <vector>

namespace vlet::fontwatch {

struct FontChanges {
  // Each path once, in the order first seen.
  std::vector<std::string> paths;
  // Notifications were lost: anything below the directories may have changed.
  bool overflow = false;
};

}  // namespace vlet::fontwatch
