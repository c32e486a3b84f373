#include "base/file_view.h"

#include <memory>

#include "base/mapped_file.h"

namespace vlet {
namespace {

// One buffer per thread, grown to the largest small file it has read since it was last
// released, and never beyond kMapThreshold bytes.
struct ThreadBuffer {
  std::unique_ptr<std::byte[]> data;
  std::size_t capacity = 0;

  std::span<std::byte> atLeast(std::size_t size) {
    if (size > capacity) {
      data.reset(new std::byte[size]);  // not zeroed: only bytes that were read are used
      capacity = size;
    }
    return {data.get(), size};
  }
};

// True once `work` has run; false when the file grew past `size` meanwhile.
Result<bool> viewRead(File& file, const std::string& path, std::size_t size,
                      const std::function<void(std::span<const std::byte>)>& work) {
  // One byte more than announced tells a file that grew since its size was read from one
  // that did not; a grown file is mapped instead.
  std::span<std::byte> space = threadFileBuffer(size + 1);
  std::size_t filled = 0;
  while (filled < space.size()) {
    auto got = file.read(space.subspan(filled));
    if (!got) return std::unexpected(got.error().withContext("read " + path));
    if (*got == 0) break;
    filled += *got;
  }
  if (filled > size) return false;
  work(space.first(filled));
  return true;
}

Result<void> viewMapped(const File& file, const std::string& path,
                        const std::function<void(std::span<const std::byte>)>& work) {
  // The file open already: opening its path again could meet another file by now.
  auto mapped = MappedFile::map(file, path);
  if (!mapped) return propagate(mapped);
  if (!mapped->guardedRead([&] { work(mapped->bytes()); }))
    return fail("read " + path + ": the file changed while it was read");
  return {};
}

ThreadBuffer& threadBuffer() {
  thread_local ThreadBuffer buffer;
  return buffer;
}

}  // namespace

std::span<std::byte> threadFileBuffer(std::size_t size) { return threadBuffer().atLeast(size); }

void releaseThreadFileBuffer() { threadBuffer() = ThreadBuffer{}; }

Result<void> viewWholeFile(const std::string& path,
                           const std::function<void(std::span<const std::byte>)>& work) {
  auto file = File::openReadOnly(path);
  if (!file) return propagate(file);
  auto size = file->size();
  if (!size) return std::unexpected(size.error().withContext("read " + path));
  return viewWholeFile(*file, path, *size, work);
}

Result<void> viewWholeFile(File& file, const std::string& path, std::uint64_t size,
                           const std::function<void(std::span<const std::byte>)>& work) {
  if (size < kMapThreshold) {
    auto read = viewRead(file, path, static_cast<std::size_t>(size), work);
    if (!read) return propagate(read);
    if (*read) return {};
  }
  return viewMapped(file, path, work);
}

}  // namespace vlet
