#include <windows.h>

#include "service/testing/process_id.h"

namespace vlet::testing_support {

std::string processIdText() { return std::to_string(::GetCurrentProcessId()); }

}  // namespace vlet::testing_support
