// A partial file's steps on POSIX hosts: open with O_EXCL, fsync, rename, unlink.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "base/system_error.h"
#include "client/partial_file_host.h"

namespace vlet::client {

Result<File> createNewFile(const std::string& path) {
  // 0666: the umask decides, as for any file a program saves.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) return File::adopt(fd);
  const int error = errno;
  auto failure = failSystem("create " + path, error);
  if (error == EEXIST) failure.error().kind = ErrorKind::kAlreadyExists;
  return failure;
}

Result<void> flushToDisk(const File& file, const std::string& path) {
  if (::fsync(static_cast<int>(file.native())) != 0) return failSystem("write " + path, errno);
  return {};
}

Result<void> replaceFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return failSystem("rename " + from, errno);
  return {};
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace vlet::client
