// POSIX implementation of File: plain descriptors, opened close-on-exec.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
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

Result<std::string> readWholeFile(const std::string& path) {
  auto file = File::openReadOnly(path);
  if (!file) return std::unexpected(file.error());
  auto size = file->size();
  if (!size) return fail("read " + path + ": " + size.error().text);

  // The size is a hint only: the file may shrink or grow while it is read, and the bytes
  // returned are the ones actually read. The buffer is not zeroed first; every byte kept
  // was written by a read.
  std::string bytes;
  std::size_t filled = 0;
  std::size_t capacity = static_cast<std::size_t>(*size);
  for (;;) {
    std::optional<Error> failure;
    bytes.resize_and_overwrite(capacity, [&](char* data, std::size_t) {
      while (filled < capacity) {
        auto got = file->read(std::as_writable_bytes(std::span(data + filled, capacity - filled)));
        if (!got) {
          failure = got.error();
          break;
        }
        if (*got == 0) break;
        filled += *got;
      }
      return filled;
    });
    if (failure) return fail("read " + path + ": " + failure->text);
    if (filled < capacity) return bytes;
    // Exactly as long as announced: one more read tells whether it grew meanwhile.
    std::array<std::byte, 1> probe{};
    auto more = file->read(probe);
    if (!more) return fail("read " + path + ": " + more.error().text);
    if (*more == 0) return bytes;
    bytes.push_back(static_cast<char>(probe[0]));
    filled = bytes.size();
    capacity = filled + 64 * 1024;
  }
}

}  // namespace vlet
