// Path rules of Windows hosts that ask Windows: the working directories, and comparing names
// without regard to letter case. The rules that are pure text are in windows_path_rules.cpp.
#include <windows.h>

#include <string>

#include "base/system_error.h"
#include "base/utf16_windows.h"
#include "discovery/host_path.h"
#include "discovery/host_path_host.h"

namespace vlet::discovery {
namespace host {
namespace {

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

Result<std::string> absoluteFromRelative(std::string_view path) {
  if (volumeNameLength(path) == 2) {
    auto directory = driveWorkingDirectory(path.substr(0, 2));
    if (!directory) return propagate(directory);
    return joinPath({*directory, path.substr(2)});
  }
  auto cwd = workingDirectory();
  if (!cwd) return propagate(cwd);
  if (!path.empty() && isPathSeparator(path[0])) {
    return normalizeHostPath(cwd->substr(0, volumeNameLength(*cwd)) + std::string(path));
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
