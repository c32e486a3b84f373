// What File does the same way on every host.
#include "base/file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace vlet {

File::File(File&& other) noexcept : native_(std::exchange(other.native_, kInvalid)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    native_ = std::exchange(other.native_, kInvalid);
  }
  return *this;
}

File::~File() { close(); }

Result<std::string> readWholeFile(const std::string& path, std::uint64_t limit) {
  auto file = File::openReadOnly(path);
  if (!file) return propagate(file);
  auto size = file->size();
  if (!size) return std::unexpected(size.error().withContext("read " + path));
  auto tooLarge = [&] {
    return fail("read " + path + ": larger than " + std::to_string(limit) + " bytes");
  };
  if (*size > limit) return tooLarge();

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
    if (!more) return std::unexpected(more.error().withContext("read " + path));
    if (*more == 0) return bytes;
    if (filled >= limit) return tooLarge();
    bytes.push_back(static_cast<char>(probe[0]));
    filled = bytes.size();
    capacity = static_cast<std::size_t>(std::min<std::uint64_t>(filled + 64 * 1024, limit));
  }
}

}  // namespace vlet
