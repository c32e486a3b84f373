// A move-only owner of one open OS file, and the few file operations the service needs.
// Each host has its own implementation file (file_posix.cpp, file_windows.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/error.h"

namespace vlet {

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

  // Opens an existing file for reading only. Fails with
  // "open <path>: <cause>".
  [[nodiscard]] static Result<File> openReadOnly(const std::string& path);

  // Creates a file that must not exist yet, for writing only, readable and writable by its
  // owner alone (0600). Fails with "create <path>: <cause>", also when the file exists.
  [[nodiscard]] static Result<File> createNew(const std::string& path);

  // Reads up to buffer.size() bytes at the current position; 0 means end of file.
  [[nodiscard]] Result<std::size_t> read(std::span<std::byte> buffer);
  // Writes all of data, or fails.
  [[nodiscard]] Result<void> writeAll(std::span<const std::byte> data);
  // Size in bytes, from the open handle.
  [[nodiscard]] Result<std::uint64_t> size() const;

  bool isOpen() const { return native_ != kInvalid; }
  Native native() const { return native_; }
  void close();

 private:
  static constexpr Native kInvalid = -1;
  explicit File(Native native) : native_(native) {}
  Native native_ = kInvalid;
};

// Reads a whole file into memory. Fails with "open <path>: <cause>" or "read <path>: <cause>".
[[nodiscard]] Result<std::string> readWholeFile(const std::string& path);

}  // namespace vlet
