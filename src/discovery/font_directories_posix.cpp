// Font directories on POSIX hosts. "windir" and "localappdata" take precedence, so a test or a
// user can point the service anywhere; otherwise the usual freedesktop places are used.
#include <cstdlib>

#include "discovery/font_directories.h"
#include "discovery/host_path.h"

namespace vlet::discovery {
namespace {

// An unset variable reads as empty text, exactly like one set to empty text.
std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string systemFontDirectory() {
  std::string_view windir = environment("windir");
  if (!windir.empty()) return joinPath({windir, "Fonts"});
  return "/usr/share/fonts";
}

std::string userFontDirectory() {
  std::string_view localAppData = environment("localappdata");
  if (!localAppData.empty()) return joinPath({localAppData, "Microsoft", "Windows", "Fonts"});
  std::string_view dataHome = environment("XDG_DATA_HOME");
  if (!dataHome.empty()) return joinPath({dataHome, "fonts"});
  return joinPath({environment("HOME"), ".local", "share", "fonts"});
}

}  // namespace

std::vector<std::string> getFontDirectories() {
  return {systemFontDirectory(), userFontDirectory()};
}

std::vector<FontDirectoryVariable> fontDirectoryVariables() {
  return {
      {"windir", "when set, the system fonts are in its Fonts folder, not /usr/share/fonts"},
      {"localappdata", "when set, the user's fonts are in its Microsoft/Windows/Fonts folder"},
      {"XDG_DATA_HOME", "else the user's fonts are in its fonts folder"},
      {"HOME", "else the user's fonts are in its .local/share/fonts folder"},
  };
}

}  // namespace vlet::discovery
