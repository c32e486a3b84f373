// The last step of taking the lock, on its own so that the race it settles can be tested
// without luck. Internal to the gather module.
#pragma once

#include <string>

#include "base/error.h"
#include "base/file.h"
#include "gather/lockfile.h"

namespace vlet::gather {

// Locks file, just created under name, checks that name still refers to it, and writes the
// process identifier. Fails with "lock <name>: replaced by another instance" when another
// process removed and recreated name in the meantime; that process's file is left alone.
[[nodiscard]] Result<LockFile> takeCreatedLockFile(File file, const std::string& name);

}  // namespace vlet::gather
