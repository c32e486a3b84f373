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

// Length of the drive or share prefix that cleaning keeps as it stands (0 on POSIX).
std::size_t volumeNameLength(std::string_view path);

bool isAbsolute(std::string_view path);

[[nodiscard]] Result<std::string> workingDirectory();

// Whether two cleaned paths name the same place by their text: exact on POSIX, ignoring
// letter case on Windows.
bool samePathText(std::string_view a, std::string_view b);

}  // namespace vlet::discovery::host
