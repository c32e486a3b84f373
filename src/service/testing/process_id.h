// This process's identifier in decimal, as the lock file holds it; each host has its own call
// for it. Tests only.
#pragma once

#include <string>

namespace vlet::testing_support {

std::string processIdText();

}  // namespace vlet::testing_support
