// The single-instance lock: a file in the working directory that holds the running instance's
// process identifier and stays open, and locked, for as long as the instance lives.
#pragma once

#include <string>

#include "base/error.h"
#include "base/file.h"

namespace vlet {

// Owns the open lock file; the lock is held until the owner is destroyed or the process ends.
// Never removes the file: a later start replaces it.
class InstanceLock {
 public:
  explicit InstanceLock(File file) : file_(std::move(file)) {}
  InstanceLock(InstanceLock&&) noexcept = default;
  InstanceLock& operator=(InstanceLock&&) noexcept = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock() = default;

 private:
  File file_;
};

// Takes the lock named name (relative names resolve against the working directory). A file
// left by an ended instance is removed; the file is then created anew (it must not exist,
// permission 0600) and holds exactly the process identifier in decimal, without a line end.
// While a live instance holds the lock this fails with "lock <name>: held by another instance"
// and leaves that instance's file untouched; of several processes or threads starting at once,
// exactly one succeeds; every start that loses to a live instance fails with the kind
// kHeldByAnotherProcess. Other failures read "lock <name>: <cause>", "remove <name>: <cause>",
// "create <name>: <cause>" or "write <name>: <cause>". What holds the lock depends on the host:
// on POSIX an advisory lock on the open file description, which passes to children made by
// fork, not across exec; on Windows the open file itself, which shares reading and writing but
// never deletion, and which children do not inherit.
[[nodiscard]] Result<InstanceLock> takeInstanceLock(const std::string& name);

}  // namespace vlet
