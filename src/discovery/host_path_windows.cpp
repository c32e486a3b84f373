// Path rules of Windows hosts: both slashes separate, drive and share prefixes, and names
// compared without regard to letter case.
#include <windows.h>

#include <string>

#include "discovery/host_path.h"
#include "discovery/host_path_host.h"

namespace vlet::discovery {

const char kPathSeparator = '\\';

namespace host {
namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string toUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

std::wstring toWide(std::string_view text) {
  if (text.empty()) return {};
  int size =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

}  // namespace

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

// A drive letter with its colon, or \\server\share.
std::size_t volumeNameLength(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0])) return 2;
  if (path.size() < 5 || !isPathSeparator(path[0]) || !isPathSeparator(path[1]) ||
      isPathSeparator(path[2]) || path[2] == '.') {
    return 0;
  }
  std::size_t i = 3;
  while (i < path.size() && !isPathSeparator(path[i])) ++i;
  if (i + 1 >= path.size() || isPathSeparator(path[i + 1])) return 0;
  ++i;
  while (i < path.size() && !isPathSeparator(path[i])) ++i;
  return i;
}

// Absolute means a volume followed by a separator; "C:x" and "\x" still depend on the
// working directory's drive.
bool isAbsolute(std::string_view path) {
  std::size_t volume = volumeNameLength(path);
  if (volume == 0) return false;
  if (volume > 2) return true;
  return path.size() > volume && isPathSeparator(path[volume]);
}

Result<std::string> workingDirectory() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return fail("get working directory: error " + std::to_string(::GetLastError()));
  std::wstring buffer(size, L'\0');
  DWORD written = ::GetCurrentDirectoryW(size, buffer.data());
  if (written == 0 || written >= size) {
    return fail("get working directory: error " + std::to_string(::GetLastError()));
  }
  buffer.resize(written);
  return toUtf8(buffer);
}

// Windows folds case by its own table; ask it rather than guess.
bool samePathText(std::string_view a, std::string_view b) {
  std::wstring wa = toWide(a);
  std::wstring wb = toWide(b);
  return ::CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace host
}  // namespace vlet::discovery
