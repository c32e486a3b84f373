// POSIX implementation of File: plain descriptors, opened close-on-exec.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/file.h"

namespace vlet {
namespace {

std::string cause() { return std::strerror(errno); }

}  // namespace

File::File(File&& other) noexcept : native_(std::exchange(other.native_, kInvalid)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    native_ = std::exchange(other.native_, kInvalid);
  }
  return *this;
}

File::~File() { close(); }

void File::close() {
  if (native_ != kInvalid) ::close(static_cast<int>(std::exchange(native_, kInvalid)));
}

File::Native File::release() { return std::exchange(native_, kInvalid); }

Result<File> File::openReadOnly(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail("open " + path + ": " + cause());
  return File(fd);
}

Result<File> File::createNew(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail("create " + path + ": " + cause());
  return File(fd);
}

Result<std::size_t> File::read(std::span<std::byte> buffer) {
  ssize_t n;
  do {
    n = ::read(static_cast<int>(native_), buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return fail("read: " + cause());
  return static_cast<std::size_t>(n);
}

Result<void> File::writeAll(std::span<const std::byte> data) {
  while (!data.empty()) {
    ssize_t n = ::write(static_cast<int>(native_), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("write: " + cause());
    data = data.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

Result<std::uint64_t> File::size() const {
  struct stat st {};
  if (::fstat(static_cast<int>(native_), &st) != 0) return fail("stat: " + cause());
  return static_cast<std::uint64_t>(st.st_size);
}

Result<void> File::rewind() {
  if (::lseek(static_cast<int>(native_), 0, SEEK_SET) < 0) return fail("seek: " + cause());
  return {};
}

Result<std::string> readWholeFile(const std::string& path) {
  auto file = File::openReadOnly(path);
  if (!file) return std::unexpected(file.error());
  auto size = file->size();
  if (!size) return fail("read " + path + ": " + size.error().text);
  std::string bytes;
  // The size is a hint only: the file may change while it is read.
  bytes.resize(static_cast<std::size_t>(*size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 64 * 1024);
    auto got = file->read(std::as_writable_bytes(std::span(bytes).subspan(filled)));
    if (!got) return fail("read " + path + ": " + got.error().text);
    if (*got == 0) break;
    filled += *got;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace vlet
