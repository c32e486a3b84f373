// Path rules of Windows hosts: both slashes separate, a path may start with a drive, a share or
// a namespace prefix, and names are compared without regard to letter case.
#include <windows.h>

#include <string>

#include "base/system_error.h"
#include "base/utf16_windows.h"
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

Result<std::string> workingDirectory() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return failSystem("get working directory", static_cast<int>(::GetLastError()));
    if (length < buffer.size()) {
      buffer.resize(length);
      return toUtf8(buffer);
    }
    buffer.resize(length);
  }
}

// The working directory Windows keeps for one drive, given as "C:".
Result<std::string> driveWorkingDirectory(std::string_view drive) {
  const std::wstring wide = toUtf16(drive);
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return failSystem("get working directory", static_cast<int>(::GetLastError()));
    if (length < buffer.size()) {
      buffer.resize(length);
      return toUtf8(buffer);
    }
    buffer.resize(length);
  }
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

Result<std::string> absoluteFromRelative(std::string_view path) {
  if (volumeNameLength(path) == 2) {
    auto directory = driveWorkingDirectory(path.substr(0, 2));
    if (!directory) return std::unexpected(directory.error());
    return joinPath({*directory, path.substr(2)});
  }
  auto cwd = workingDirectory();
  if (!cwd) return std::unexpected(cwd.error());
  if (!path.empty() && isPathSeparator(path[0])) {
    return cleanPath(cwd->substr(0, volumeNameLength(*cwd)) + std::string(path));
  }
  return joinPath({*cwd, path});
}

// Windows folds case by its own table, as its file systems do; ask it rather than guess.
bool samePathText(std::string_view a, std::string_view b) {
  const std::wstring wa = toUtf16(a);
  const std::wstring wb = toUtf16(b);
  return ::CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace host
}  // namespace vlet::discovery
