// A move-only owner of one open OS file, and the few file operations the service needs.
// Each host has its own implementation file (file_posix.cpp, file_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "base/error.h"

namespace vlet {

[[nodiscard]] Result<void> createCompleteFile(const std::string& path,
                                              std::span<const std::byte> data);

class File {
 public:
  // A descriptor on POSIX, a HANDLE on Windows; -1 is "none" on both.
  using Native = std::intptr_t;

  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Opens an existing regular file (links followed) for reading only. Anything else (a FIFO,
  // a device, a socket, a directory) is refused before a byte is read, without waiting for a
  // writer or a device, and a terminal never becomes the process's controlling terminal:
  // "open <path>: not a regular file". Other failures read "open <path>: <cause>"; running
  // out of descriptors or memory has the kind kOutOfResources.
  [[nodiscard]] static Result<File> openReadOnly(const std::string& path);

  // Creates a file that must not exist yet, for writing only, readable and writable by its
  // owner alone (0600). Fails with "create <path>: <cause>"; when the file exists, with the
  // kind kAlreadyExists.
  [[nodiscard]] static Result<File> createNew(const std::string& path);

  // Takes over a descriptor (a HANDLE on Windows) that the caller opened itself, for a file
  // that needs an open mode of its own; the File closes it.
  [[nodiscard]] static File adopt(Native native) { return File(native); }

  // Reads up to buffer.size() bytes at the current position; 0 means end of file.
  [[nodiscard]] Result<std::size_t> read(std::span<std::byte> buffer);
  // Reads up to buffer.size() bytes from offset (pread, or ReadFile at an offset); fewer only
  // at the end of the file, 0 at or past it. Where read() goes on from afterwards differs by
  // host (Windows moves the position, POSIX does not): a file is read one way or the other.
  // Fails with "read: <cause>".
  [[nodiscard]] Result<std::size_t> readAt(std::uint64_t offset, std::span<std::byte> buffer) const;
  // Writes all of data, or fails.
  [[nodiscard]] Result<void> writeAll(std::span<const std::byte> data);
  // Size in bytes, from the open handle.
  [[nodiscard]] Result<std::uint64_t> size() const;

  bool isOpen() const { return native_ != kInvalid; }
  Native native() const { return native_; }
  void close();

 private:
  friend Result<void> createCompleteFile(const std::string&, std::span<const std::byte>);
  static constexpr Native kInvalid = -1;
  explicit File(Native native) : native_(native) {}
  Native native_ = kInvalid;
};

// Reads a whole regular file into memory. Fails as openReadOnly does, with "read <path>:
// <cause>", or with "read <path>: larger than <limit> bytes" when a limit is given and the file
// holds more than it.
[[nodiscard]] Result<std::string> readWholeFile(
    const std::string& path, std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

// Creates the file path, which must not exist yet, holding exactly data and readable and
// writable by its owner alone (0600). The bytes are written and flushed to a temporary file
// beside it first, which then takes the name only if nothing holds it yet; so path is either
// absent or complete, also after a crash or a full disk. Fails with "create <path>: <cause>"
// ("File exists" when it exists) or "write <path>: <cause>", leaving path as it was.
[[nodiscard]] Result<void> createCompleteFile(const std::string& path,
                                              std::span<const std::byte> data);

}  // namespace vlet
