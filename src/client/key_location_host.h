// Where the service of this host keeps its key when it runs as installed: each host its own
// way (key_location_posix.cpp, key_location_windows.cpp). locateKey (key_source.h) states the
// rules and the failures.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "client/key_source.h"

namespace vlet::client {

inline bool isSet(const std::optional<std::string>& value) { return value && !value->empty(); }

[[nodiscard]] Result<std::string> serviceKeyFile(const KeyEnvironment& environment);

// Where that is, for the usage text: the place, then where its service comes from, as the
// end of a sentence that the text wraps at the width of its other lines.
std::string_view serviceKeyFileText();

}  // namespace vlet::client
