// Where the service of this host keeps its key when it runs as installed: each host its own
// way (key_location_posix.cpp, key_location_windows.cpp). locateKey (key_source.h) states the
// rules and the failures.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "client/key_source.h"

namespace vlet::client {

inline bool isSet(const std::optional<std::string>& value) { return value && !value->empty(); }

[[nodiscard]] Result<std::string> serviceKeyFile(const KeyEnvironment& environment);

}  // namespace vlet::client
