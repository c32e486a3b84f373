// The two places where fonts are installed. The one host-bound piece of font discovery; each
// host has its own file (font_directories_posix.cpp, font_directories_windows.cpp).
#pragma once

#include <string>
#include <vector>

namespace vlet::discovery {

// The system font directory, then the user font directory, worked out from the environment on
// every call. Never fails; a directory may be relative or may not exist.
std::vector<std::string> getFontDirectories();

// An environment variable that getFontDirectories reads, and what it does there.
struct FontDirectoryVariable {
  const char* name;
  const char* effect;
};

// The variables getFontDirectories reads on this host, in the order it consults them.
std::vector<FontDirectoryVariable> fontDirectoryVariables();

}  // namespace vlet::discovery
