// A read-only memory mapping of a whole file, for reading large files without copying them.
// A mapped file that another process shrinks would kill the reader with a bus error; reads
// run under guardedRead, which turns that into a plain "the file changed" outcome (on POSIX
// hosts once main has installed the handler of mapped_file_posix.h).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "base/error.h"
#include "base/file.h"

namespace vlet {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Maps the whole file as it is now. An empty file gives an empty mapping. Fails with
  // "open <path>: <cause>", "read <path>: <cause>" (status) or "map <path>: <cause>"; a mapping
  // the address space has no room for fails for this file alone, never with the kind
  // kOutOfResources.
  [[nodiscard]] static Result<MappedFile> open(const std::string& path);
  // The same for a file already open for reading, whose path names it in errors. The mapping
  // stays valid after the file is closed.
  [[nodiscard]] static Result<MappedFile> map(const File& file, const std::string& path);

  std::span<const std::byte> bytes() const { return {static_cast<const std::byte*>(data_), size_}; }

  // Runs `work`, which may read bytes(). Returns false when the file shrank under the mapping
  // while `work` read it: the pages past the new end then read as zeros, so `work` saw bytes
  // that are not the file's and its results must be dropped. Only the calling thread's reads
  // are guarded; one guarded read per thread at a time.
  bool guardedRead(const std::function<void()>& work) const;

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace vlet
