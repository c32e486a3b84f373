// On POSIX hosts: directories, links, FIFOs and devices. A FIFO would wait for a writer and
// /dev/zero never ends, so neither may be read as a key.
#include <sys/stat.h>

#include "startup_obstacles.h"

namespace vlet::e2e {

namespace fs = std::filesystem;

std::vector<Obstacle> lockObstacles() {
  return {
      {"a directory", [](const fs::path& dir) { fs::create_directory(dir / "vlet.lock"); },
       "vlet: cannot take the instance lock: remove vlet.lock: Is a directory\n"},
      {"a link",
       [](const fs::path& dir) { fs::create_symlink(dir / "elsewhere", dir / "vlet.lock"); },
       "vlet: cannot take the instance lock: lock vlet.lock: Too many levels of symbolic links\n"},
  };
}

std::vector<Obstacle> keyObstacles() {
  const std::string notAFile = "vlet: open vlet.key: not a regular file\n";
  return {
      {"a FIFO", [](const fs::path& dir) { ::mkfifo((dir / "vlet.key").c_str(), 0600); }, notAFile},
      {"a link to /dev/zero",
       [](const fs::path& dir) { fs::create_symlink("/dev/zero", dir / "vlet.key"); }, notAFile},
      {"a directory", [](const fs::path& dir) { fs::create_directory(dir / "vlet.key"); },
       notAFile},
  };
}

}  // namespace vlet::e2e
