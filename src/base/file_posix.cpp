// POSIX implementation of File: plain descriptors, opened close-on-exec.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/file.h"
#include "base/system_error.h"

namespace vlet {
namespace {

// Owns a descriptor until it is handed over; closes it on every other way out.
struct PendingDescriptor {
  int fd;
  ~PendingDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

}  // namespace

void File::close() {
  if (native_ != kInvalid) ::close(static_cast<int>(std::exchange(native_, kInvalid)));
}

Result<File> File::openReadOnly(const std::string& path) {
  // Opening a FIFO for reading waits for a writer, and a device may wait for its hardware:
  // without O_NONBLOCK either would hold this thread for ever. The flag changes nothing for
  // a regular file and is cleared once the file is known to be one. A terminal opened by a
  // session leader without a controlling terminal (a service) would become that terminal, and
  // its hang-up would end the service: O_NOCTTY.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failSystem("open " + path, errno);
  PendingDescriptor pending{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0) return failSystem("open " + path, errno);
  if (!S_ISREG(status.st_mode)) return fail("open " + path + ": not a regular file");
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return failSystem("open " + path, errno);
  return File(pending.release());
}

Result<File> File::createNew(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int code = errno;
    auto failed = failSystem("create " + path, code);
    if (code == EEXIST) failed.error().kind = ErrorKind::kAlreadyExists;
    return failed;
  }
  return File(fd);
}

Result<std::size_t> File::read(std::span<std::byte> buffer) {
  ssize_t n;
  do {
    n = ::read(static_cast<int>(native_), buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return failSystem("read", errno);
  return static_cast<std::size_t>(n);
}

Result<std::size_t> File::readAt(std::uint64_t offset, std::span<std::byte> buffer) const {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::pread(static_cast<int>(native_), buffer.data() + done, buffer.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failSystem("read", errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

Result<void> File::writeAll(std::span<const std::byte> data) {
  while (!data.empty()) {
    ssize_t n = ::write(static_cast<int>(native_), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failSystem("write", errno);
    data = data.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

Result<std::uint64_t> File::size() const {
  struct stat st {};
  if (::fstat(static_cast<int>(native_), &st) != 0) return failSystem("stat", errno);
  return static_cast<std::uint64_t>(st.st_size);
}

Result<void> createCompleteFile(const std::string& path, std::span<const std::byte> data) {
  // mkstemp creates the temporary file with permission 0600.
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return failSystem("create " + path, errno);
  File file(fd);
  struct RemoveTemporary {
    const std::string& name;
    ~RemoveTemporary() { ::unlink(name.c_str()); }
  } removeTemporary{temporary};

  if (auto written = file.writeAll(data); !written)
    return std::unexpected(written.error().withContext("write " + path));
  // Flushed before it takes the name, or a crash could leave the name on an empty file.
  if (::fsync(fd) != 0) return failSystem("write " + path, errno);
  file.close();
  // A hard link, unlike rename, never replaces a file that took the name meanwhile.
  if (::link(temporary.c_str(), path.c_str()) != 0) return failSystem("create " + path, errno);
  return {};
}

}  // namespace vlet
