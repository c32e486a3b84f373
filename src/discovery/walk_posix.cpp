// Directory access for the walk on POSIX hosts: openat and readdir, with the entry type from
// the directory itself and a status query only when the file system does not give one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/system_error.h"
#include "discovery/walk_host.h"

namespace vlet::discovery::host {
namespace {

DIR* native(const Directory& directory) { return static_cast<DIR*>(directory.get()); }

}  // namespace

void DirectoryCloser::operator()(void* directory) const {
  ::closedir(static_cast<DIR*>(directory));
}

Result<bool> isDirectoryNoFollow(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return failSystem("stat " + path, errno);
  return S_ISDIR(status.st_mode);
}

Result<bool> isDirectoryFollowingLinks(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return failSystem("stat " + path, errno);
  return S_ISDIR(status.st_mode);
}

bool isRegularFileFollowingLinks(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

namespace {

Result<Directory> openDirectoryAt(int at, const std::string& name, const std::string& path,
                                  int linkFlag) {
  int fd;
  do {
    fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | linkFlag | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failSystem("open " + path, errno);
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    int error = errno;
    ::close(fd);
    return failSystem("open " + path, error);
  }
  return Directory(stream);
}

}  // namespace

Result<Directory> openRootDirectory(const std::string& path) {
  return openDirectoryAt(AT_FDCWD, path, path, 0);
}

Result<Directory> openDirectory(const Directory* parent, const std::string& name,
                                const std::string& path) {
  int at = parent != nullptr ? ::dirfd(native(*parent)) : AT_FDCWD;
  // O_NOFOLLOW: the entry may have been replaced by a link since it was read.
  return openDirectoryAt(at, name, path, O_NOFOLLOW);
}

Result<std::vector<ListedEntry>> readDirectory(Directory& directory, const std::string& path) {
  std::vector<ListedEntry> entries;
  int fd = ::dirfd(native(directory));
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(native(directory));
    if (entry == nullptr) {
      if (errno != 0) return failSystem("read directory " + path, errno);
      return entries;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type != DT_UNKNOWN) {
      entries.push_back({std::move(name), entry->d_type == DT_DIR});
      continue;
    }
    struct stat status {};
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      auto failed = failSystem("stat " + path + "/" + name, errno);
      entries.push_back({std::move(name), std::move(failed)});
      continue;
    }
    entries.push_back({std::move(name), S_ISDIR(status.st_mode)});
  }
}

}  // namespace vlet::discovery::host
