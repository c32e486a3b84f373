// The lock on POSIX hosts. A file that another process holds open can be removed here, so the
// open file alone guards nothing: the guard is an advisory flock held for the life of the
// process. Only the holder of a file's lock ever removes it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/system_error.h"
#include "service/instance_lock.h"
#include "service/instance_lock_steps_posix.h"

namespace vlet {
namespace {

// Owns a descriptor opened only to look at a lock file left behind.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Non-blocking: the lock is taken at once or not at all.
Result<void> lockExclusive(int fd, const std::string& name) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return {};
  if (errno == EWOULDBLOCK)
    return fail("lock " + name + ": held by another instance", ErrorKind::kHeldByAnotherProcess);
  return failSystem("lock " + name, errno);
}

// Whether name still names the file open as fd. Between opening a file and locking it,
// another process may have removed it and created a new one.
Result<bool> stillNamed(int fd, const std::string& name) {
  struct stat open {};
  struct stat named {};
  if (::fstat(fd, &open) != 0) return failSystem("lock " + name, errno);
  if (::lstat(name.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    return failSystem("lock " + name, errno);
  }
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// The identifier in decimal, nothing else, in one write.
Result<void> writePid(int fd, const std::string& name) {
  std::string pid = std::to_string(::getpid());
  ssize_t written;
  do {
    written = ::write(fd, pid.data(), pid.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return failSystem("write " + name, errno);
  if (static_cast<std::size_t>(written) != pid.size())
    return fail("write " + name + ": short write");
  return {};
}

}  // namespace

Result<void> removeIfStale(int fd, const std::string& name) {
  if (auto locked = lockExclusive(fd, name); !locked) return locked;
  auto same = stillNamed(fd, name);
  if (!same) return propagate(same);
  // Someone else replaced it meanwhile: that file is theirs, not ours to remove.
  if (!*same) {
    return fail("lock " + name + ": replaced by another instance",
                ErrorKind::kHeldByAnotherProcess);
  }
  if (::unlink(name.c_str()) != 0) return failSystem("remove " + name, errno);
  return {};
}

Result<InstanceLock> takeCreatedInstanceLock(File file, const std::string& name) {
  int fd = static_cast<int>(file.native());
  if (auto locked = lockExclusive(fd, name); !locked) return propagate(locked);
  // Between creating and locking, a third instance may have taken our unlocked file for a
  // stale one and replaced it; then that instance wins.
  auto same = stillNamed(fd, name);
  if (!same) return propagate(same);
  if (!*same) {
    return fail("lock " + name + ": replaced by another instance",
                ErrorKind::kHeldByAnotherProcess);
  }
  if (auto written = writePid(fd, name); !written) return propagate(written);
  return InstanceLock(std::move(file));
}

Result<InstanceLock> takeInstanceLock(const std::string& name) {
  // O_NONBLOCK keeps a FIFO of that name from blocking the start; O_NOFOLLOW keeps a link of
  // that name from locking the file it points to.
  int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) return failSystem("lock " + name, errno);
  if (fd >= 0) {
    Descriptor found(fd);
    if (auto removed = removeIfStale(found.get(), name); !removed) {
      return propagate(removed);
    }
  }
  // Create-new settles two instances that both removed the old file: one creates, one fails.
  auto file = File::createNew(name);
  // The loser of that race finds the winner's file where there was none: a live instance. Only
  // the failure itself tells so; looking at the name afterwards could find it gone again, taken
  // for stale by a third start that has not yet made its own.
  if (!file && file.error().kind == ErrorKind::kAlreadyExists) {
    file.error().kind = ErrorKind::kHeldByAnotherProcess;
    return propagate(file);
  }
  if (!file) return propagate(file);
  return takeCreatedInstanceLock(std::move(*file), name);
}

}  // namespace vlet
