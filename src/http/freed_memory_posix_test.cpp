#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "http/freed_memory.h"

#if __has_include(<features.h>)
#include <features.h>
#endif

namespace vlet::http {
namespace {

// How many whole pages inside [begin, begin + size) are resident now.
// Unused where the test is skipped.
[[maybe_unused]] std::size_t residentPages(const std::byte* begin, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
  const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(begin) + size) / page * page;
  if (last <= first) return 0;
  std::vector<unsigned char> resident((last - first) / page);
  // The pages stay mapped while the heap holds them free, so asking about them is allowed.
  if (mincore(reinterpret_cast<void*>(first), last - first, resident.data()) != 0) return 0;
  return static_cast<std::size_t>(
      std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
}

// The heap keeps what is freed in its middle for reuse; returning it must hand the pages back,
// not only shrink the heap's end.
TEST(ReturnFreedMemory, GivesBackThePagesOfBlocksFreedInTheHeapsMiddle) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // Other C libraries may give pages back as they are freed; the sanitizers' allocators keep
  // freed blocks aside on purpose, beside the C library's heap.
  GTEST_SKIP() << "the heap here is not glibc's";
#else
  // Blocks the heap serves from itself rather than mapping them one by one, and one block
  // kept after them, so that freeing them leaves a hole rather than shrinking the heap.
  constexpr std::size_t kBlock = 32 * 1024;
  constexpr std::size_t kBlocks = 64;
  std::vector<std::unique_ptr<std::byte[]> > blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(std::make_unique<std::byte[]>(kBlock));
    std::memset(blocks.back().get(), 1, kBlock);
  }
  auto fence = std::make_unique<std::byte[]>(kBlock);
  std::vector<const std::byte*> freed;
  for (auto& block : blocks) freed.push_back(block.get());
  blocks.clear();

  auto residentOfFreed = [&] {
    std::size_t pages = 0;
    for (const std::byte* block : freed) pages += residentPages(block, kBlock);
    return pages;
  };
  const std::size_t before = residentOfFreed();
  const std::size_t pages = kBlock / static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  ASSERT_GE(before, kBlocks * pages / 2) << "freeing alone gave the pages back already";

  returnFreedMemory();
  EXPECT_LE(residentOfFreed(), before / 8);
#endif
}

}  // namespace
}  // namespace vlet::http
