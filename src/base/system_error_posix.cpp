#include <cerrno>
#include <cstring>

#include "base/system_error.h"

namespace vlet {

ErrorKind kindOfSystemError(int code) {
  return code == EMFILE || code == ENFILE || code == ENOMEM ? ErrorKind::kOutOfResources
                                                            : ErrorKind::kOther;
}

std::unexpected<Error> failSystem(std::string step, int code) {
  return fail(std::move(step) + ": " + std::strerror(code), kindOfSystemError(code));
}

}  // namespace vlet
