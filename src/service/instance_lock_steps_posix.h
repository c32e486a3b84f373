// The steps of taking the lock on POSIX hosts that settle races with other instances, on
// their own so that each race can be tested without luck. Internal to start-up. (On Windows
// the file system settles them itself: see instance_lock_windows.cpp.)
#pragma once

#include <string>

#include "base/error.h"
#include "base/file.h"
#include "service/instance_lock.h"

namespace vlet {

// Removes the file open as fd, found under name, when it is a lock left by an ended instance:
// its lock can be taken and name still refers to it. Fails with "lock <name>: held by another
// instance" while its instance lives, and with "lock <name>: replaced by another instance" when
// another process removed and recreated name in the meantime; such files are left alone.
[[nodiscard]] Result<void> removeIfStale(int fd, const std::string& name);

// Locks file, just created under name, checks that name still refers to it, and writes the
// process identifier. Fails with "lock <name>: replaced by another instance" when another
// process removed and recreated name in the meantime; that process's file is left alone.
[[nodiscard]] Result<InstanceLock> takeCreatedInstanceLock(File file, const std::string& name);

}  // namespace vlet
