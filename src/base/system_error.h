// Which failures of the host say the process itself ran short (of descriptors or memory)
// rather than something about the file or directory at hand.
#pragma once

#include <expected>
#include <string>

#include "base/error.h"

namespace vlet {

// The kind of a failure the host reported with `code` (errno on POSIX hosts).
ErrorKind kindOfSystemError(int code);

// The failure "<step>: <the host's text for code>", of code's kind.
[[nodiscard]] std::unexpected<Error> failSystem(std::string step, int code);

}  // namespace vlet
