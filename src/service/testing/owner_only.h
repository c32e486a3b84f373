// Whether a file the service made is open to its owner alone, asked of each host its own way.
// Tests only.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vlet::testing_support {

// Succeeds when only the file's owner may open the file at path: permission 0600 on POSIX; on
// Windows an access list that lets in this process's account and nobody else. (Wine, which
// keeps no access lists but derives one from the file's mode, always adds SYSTEM; that alone
// is let pass.)
::testing::AssertionResult isOwnerOnly(const std::string& path);

}  // namespace vlet::testing_support
