#include <unistd.h>

#include "service/testing/process_id.h"

namespace vlet::testing_support {

std::string processIdText() { return std::to_string(::getpid()); }

}  // namespace vlet::testing_support
