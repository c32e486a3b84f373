// Font directories on Windows: the system's fonts below "windir" and the user's own below
// "localappdata". Either is relative to the working directory when its variable is unset.
#include <windows.h>

#include <string>

#include "base/utf16_windows.h"
#include "discovery/font_directories.h"
#include "discovery/host_path.h"

namespace vlet::discovery {
namespace {

// Read from the process environment through the Windows API, whose lookup ignores the letter
// case of the name (the C runtime's getenv reads a copy of its own, which changes made through
// the API do not reach). An unset variable reads as empty text.
std::string environment(const wchar_t* name) {
  std::wstring value;
  for (DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0); size != 0;) {
    value.resize(size);
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    if (length < size) {
      value.resize(length);
      return toUtf8(value);
    }
    // The value grew since its size was asked: ask again with the new size.
    size = length;
  }
  return {};
}

}  // namespace

std::vector<std::string> getFontDirectories() {
  const std::string windir = environment(L"windir");
  const std::string localAppData = environment(L"localappdata");
  return {joinPath({windir, "Fonts"}), joinPath({localAppData, "Microsoft", "Windows", "Fonts"})};
}

std::vector<FontDirectoryVariable> fontDirectoryVariables() {
  return {
      {"windir", "the system fonts are in its Fonts folder"},
      {"localappdata", "the user's fonts are in its Microsoft/Windows/Fonts folder"},
  };
}

}  // namespace vlet::discovery
