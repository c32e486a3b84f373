// Looking at the whole content of a file at the lowest cost: small files are read into a
// buffer that the calling thread keeps for its next file, large ones are mapped, because
// their readers usually look at a small part of them and unmapping small files costs more
// than copying them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/error.h"
#include "base/file.h"

namespace vlet {

// Files below this size are read; larger ones are mapped.
inline constexpr std::size_t kMapThreshold = 1 << 20;

// Runs `work` over the whole content of the file at `path`, as far as it can be read now.
// The bytes are valid only during `work`. Fails with "open <path>: <cause>", "read <path>:
// <cause>" or "map <path>: <cause>" without running `work`, and with "read <path>: the file
// changed while it was read" when a mapped file shrank while `work` read it (whose results
// must then be dropped).
[[nodiscard]] Result<void> viewWholeFile(
    const std::string& path, const std::function<void(std::span<const std::byte>)>& work);

// The same for a file already open as path, whose size was read as size.
[[nodiscard]] Result<void> viewWholeFile(
    File& file, const std::string& path, std::uint64_t size,
    const std::function<void(std::span<const std::byte>)>& work);

// A buffer of size bytes that the calling thread keeps and reuses for the next file it reads,
// so that reading many files allocates once. Its bytes are not cleared: they hold whatever the
// thread last put there. Callers keep it below kMapThreshold bytes.
std::span<std::byte> threadFileBuffer(std::size_t size);

// Frees the calling thread's buffer; the next threadFileBuffer allocates it again.
void releaseThreadFileBuffer();

}  // namespace vlet
