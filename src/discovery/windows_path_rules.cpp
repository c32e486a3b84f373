// Path rules of Windows hosts that are pure text: both slashes separate, and a path may start
// with a drive, a share or a namespace prefix. Free of Windows headers, so that the rules can
// also be built and fuzzed on a Linux machine.
#include <string>

#include "discovery/host_path.h"
#include "discovery/host_path_host.h"

namespace vlet::discovery {

const char kPathSeparator = '\\';

namespace host {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the element that starts at `start` ends: at the next separator or the end of path.
std::size_t elementEnd(std::string_view path, std::size_t start) {
  while (start < path.size() && !isPathSeparator(path[start])) ++start;
  return start;
}

// The end of "server\share" starting at `start`, or 0 when either name is missing.
std::size_t shareEnd(std::string_view path, std::size_t start) {
  const std::size_t server = elementEnd(path, start);
  if (server == start || server + 1 >= path.size() || isPathSeparator(path[server + 1])) return 0;
  return elementEnd(path, server + 1);
}

bool isUncElement(std::string_view element) {
  return element.size() == 3 && (element[0] == 'U' || element[0] == 'u') &&
         (element[1] == 'N' || element[1] == 'n') && (element[2] == 'C' || element[2] == 'c');
}

// The length of a namespace prefix: "\\.\" (devices) or "\\?\" (paths Windows passes on
// unchanged), with either slash, or "\??\"; 0 when path has none.
std::size_t namespacePrefixLength(std::string_view path) {
  if (path.size() < 4 || !isPathSeparator(path[3])) return 0;
  if (path[0] == '\\' && path[1] == '?' && path[2] == '?') return 4;
  if (!isPathSeparator(path[0]) || !isPathSeparator(path[1])) return 0;
  return path[2] == '.' || path[2] == '?' ? 4 : 0;
}

}  // namespace

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

// A drive letter with its colon; \\server\share; or a namespace prefix with the element after
// it ("\\.\C:", "\\?\Volume{...}", "\\.\pipe"), which for "UNC" goes on to a server and a share.
std::size_t volumeNameLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0])) return 2;
  if (std::size_t prefix = namespacePrefixLength(path); prefix != 0) {
    const std::size_t end = elementEnd(path, prefix);
    if (isUncElement(path.substr(prefix, end - prefix)) && end < path.size()) {
      if (std::size_t share = shareEnd(path, end + 1); share != 0) return share;
    }
    return end;
  }
  if (path.size() < 5 || !isPathSeparator(path[0]) || !isPathSeparator(path[1]) ||
      isPathSeparator(path[2]) || path[2] == '.') {
    return 0;
  }
  return shareEnd(path, 2);
}

// Absolute means a volume followed by a separator, or a share or namespace volume; "C:x" and
// "\x" still depend on the working directory.
bool isAbsolute(std::string_view path) {
  std::size_t volume = volumeNameLength(path);
  if (volume == 0) return false;
  if (volume > 2) return true;
  return path.size() > volume && isPathSeparator(path[volume]);
}

}  // namespace host
}  // namespace vlet::discovery
