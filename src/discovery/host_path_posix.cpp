// Path rules of POSIX hosts: one separator, no volumes, case-sensitive names.
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/system_error.h"
#include "discovery/host_path.h"
#include "discovery/host_path_host.h"

namespace vlet::discovery {

const char kPathSeparator = '/';

namespace host {

// A backslash is an ordinary file-name byte here; treating it as a separator would let a name
// such as "/tmp/a\..\..\usr\share\fonts\x.ttf" pass as lying inside a font directory.
bool isPathSeparator(char c) { return c == '/'; }

std::size_t volumeNameLength(std::string_view) { return 0; }

bool isAbsolute(std::string_view path) { return !path.empty() && path[0] == '/'; }

Result<std::string> absoluteFromRelative(std::string_view path) {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return joinPath({buffer.data(), path});
    if (errno != ERANGE) return failSystem("get working directory", errno);
    buffer.resize(buffer.size() * 2);
  }
}

bool samePathText(std::string_view a, std::string_view b) { return a == b; }

}  // namespace host
}  // namespace vlet::discovery
