// Font directories on Windows: the system's fonts below "windir" and the per-user fonts below
// "localappdata". Either may be relative when its variable is unset.
#include <windows.h>

#include <string>

#include "discovery/font_directories.h"
#include "discovery/host_path.h"

namespace vlet::discovery {
namespace {

std::string toUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
  return out;
}

// The host's lookup ignores the letter case of the name; an unset variable reads as empty.
std::string environment(const wchar_t* name) {
  DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  DWORD written = ::GetEnvironmentVariableW(name, value.data(), size);
  if (written == 0 || written >= size) return {};
  value.resize(written);
  return toUtf8(value);
}

}  // namespace

std::vector<std::string> getFontDirectories() {
  std::string windir = environment(L"windir");
  std::string localAppData = environment(L"localappdata");
  return {joinPath({windir, "Fonts"}), joinPath({localAppData, "Microsoft", "Windows", "Fonts"})};
}

}  // namespace vlet::discovery
