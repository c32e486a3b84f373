// A download's file, written under a temporary name beside its target and given the target's
// name only once it is complete, so a failed download never leaves a partial file behind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/error.h"
#include "base/file.h"

namespace vlet::client {

class PartialFile {
 public:
  // Creates "<target>.part-<8 hex digits>", new, with the permissions the umask leaves of
  // 0666 (as for any file a program saves). Fails with "create <path>: <cause>".
  [[nodiscard]] static Result<PartialFile> createBeside(const std::string& target);

  PartialFile(PartialFile&& other) noexcept;
  PartialFile& operator=(PartialFile&&) = delete;
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  // Removes the temporary file unless commit succeeded.
  ~PartialFile();

  [[nodiscard]] Result<void> write(std::span<const char> bytes);
  // Flushes the file to disk, closes it and renames it to the target, replacing a file there.
  // Fails with "write <path>: <cause>" or "rename <path>: <cause>"; the temporary file is
  // then removed when this object goes.
  [[nodiscard]] Result<void> commit() { return commitAs(target_); }
  // As commit, but to `target` instead of the name it was created beside.
  [[nodiscard]] Result<void> commitAs(const std::string& target);

  const std::string& temporaryPath() const { return temporaryPath_; }

 private:
  PartialFile(std::string target, std::string temporaryPath, File file);

  std::string target_;
  std::string temporaryPath_;
  File file_;
  bool committed_ = false;
};

// One line of a progress bar for a terminal, starting with a carriage return so the next
// one overwrites it: "\r[#####...............]  25%  1.0 of 4.0 MiB", or without a total
// "\r1.0 MiB".
std::string progressLine(std::uint64_t received, std::optional<std::uint64_t> total);

}  // namespace vlet::client
