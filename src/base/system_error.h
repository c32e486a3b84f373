// Errors the host reports: which say the process itself ran short (of descriptors or memory)
// rather than something about the file or directory at hand, and how they read.
#pragma once

#include <expected>
#include <string>

#include "base/error.h"

namespace vlet {

// The kind of a failure the host reported with `code` (errno on POSIX hosts, GetLastError()
// on Windows).
ErrorKind kindOfSystemError(int code);

// The failure the host reported with code: the host's text for it (one line, without a final
// full stop), its kind, and code in std::system_category().
[[nodiscard]] Error systemError(int code);

// The failure "<step>: <the host's text for code>", of code's kind and with code kept.
[[nodiscard]] inline std::unexpected<Error> failSystem(std::string_view step, int code) {
  return std::unexpected(systemError(code).withContext(step));
}

}  // namespace vlet
