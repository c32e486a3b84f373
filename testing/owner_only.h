// Whether a file is open to its owner alone, asked of each host its own way: the check of the
// files that must keep others out, such as the signing key and the lock.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vlet::testkit {

// Succeeds when only the file's owner may open the file at path: permission 0600 on POSIX
// (owner_only_posix.cpp); on Windows (owner_only_windows.cpp) an access list that lets in this
// process's account to read and write, and nobody else. SYSTEM, which may pass every access
// list anyway and which Wine lists in every access list it derives from a file's mode, is let
// pass. The failure says what let others in.
::testing::AssertionResult isOwnerOnly(const std::string& path);

}  // namespace vlet::testkit
