// The replaced operator new and delete behind failing_allocations.h: malloc and free, with a
// failure first when one is due on the calling thread.
#include "http/failing_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vlet::http {
namespace {

std::atomic<std::thread::id> failingThread;
std::atomic<int> failuresLeft = 0;

bool failureDue() {
  if (failuresLeft.load(std::memory_order_relaxed) <= 0) return false;
  if (failingThread.load() != std::this_thread::get_id()) return false;
  return failuresLeft.fetch_sub(1) > 0;
}

}  // namespace

void failAllocations(std::thread::id thread, int count) {
  failuresLeft = 0;
  failingThread = thread;
  failuresLeft = count;
}

int stopFailingAllocations() {
  int left = failuresLeft.exchange(0);
  return left > 0 ? left : 0;
}

}  // namespace vlet::http

void* operator new(std::size_t size) {
  if (vlet::http::failureDue()) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The forms that do not throw come along, so that every unaligned block is malloc's and is
// freed by free: sanitizers check that each block goes back the way it came.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
