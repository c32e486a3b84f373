#include <cerrno>
#include <cstring>

#include "base/system_error.h"

namespace vlet {

ErrorKind kindOfSystemError(int code) {
  return code == EMFILE || code == ENFILE || code == ENOMEM ? ErrorKind::kOutOfResources
                                                            : ErrorKind::kOther;
}

Error systemError(int code) {
  return Error{std::strerror(code), kindOfSystemError(code),
               std::error_code(code, std::system_category())};
}

}  // namespace vlet
