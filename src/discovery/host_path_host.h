// The few path rules that differ between hosts; each host file (host_path_posix.cpp,
// host_path_windows.cpp) defines them. Internal to the discovery module.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet::discovery::host {

// Whether c separates path elements on this host.
bool isPathSeparator(char c);

// Length of the volume (drive, share or namespace prefix) that cleaning keeps as it stands (0 on
// POSIX).
std::size_t volumeNameLength(std::string_view path);

bool isAbsolute(std::string_view path);

// path, which is not absolute, joined to the directory it is relative to, and cleaned: the
// working directory, or on Windows the working directory's drive for "\x" and drive C's own
// working directory for "C:x". Fails with "get working directory: <cause>".
[[nodiscard]] Result<std::string> absoluteFromRelative(std::string_view path);

// Whether two cleaned paths name the same place by their text: exact on POSIX, ignoring
// letter case on Windows.
bool samePathText(std::string_view a, std::string_view b);

}  // namespace vlet::discovery::host
