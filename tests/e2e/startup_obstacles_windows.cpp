// On Windows: a directory, and a file that may not be removed. (A program under Wine cannot
// make links.)
#include <windows.h>

#include <fstream>

#include "base/system_error.h"
#include "startup_obstacles.h"

namespace vlet::e2e {

namespace fs = std::filesystem;

namespace {

// The host's text for a failure code, as the service reports causes.
std::string cause(DWORD code) { return systemError(static_cast<int>(code)).text; }

}  // namespace

std::vector<Obstacle> lockObstacles() {
  // Windows removes neither a directory nor a read-only file as a file: "access denied".
  const std::string refused =
      "vlet: cannot take the instance lock: remove vlet.lock: " + cause(ERROR_ACCESS_DENIED) + "\n";
  return {
      {"a directory", [](const fs::path& dir) { fs::create_directory(dir / "vlet.lock"); },
       refused},
      {"a read-only file",
       [](const fs::path& dir) {
         std::ofstream(dir / "vlet.lock") << "1";
         ::SetFileAttributesW((dir / "vlet.lock").wstring().c_str(), FILE_ATTRIBUTE_READONLY);
       },
       refused},
  };
}

std::vector<Obstacle> keyObstacles() {
  return {{"a directory", [](const fs::path& dir) { fs::create_directory(dir / "vlet.key"); },
           "vlet: open vlet.key: not a regular file\n"}};
}

}  // namespace vlet::e2e
