// An allocator that hands out one block set aside in advance, for the few operations that must
// not fail for want of memory (a worker handing its result back to a connection). Internal to
// the HTTP layer.
#pragma once

#include <cstddef>
#include <new>

namespace vlet::http {

// The block set aside. One allocation at a time may use it; the owner keeps it alive until
// that allocation is given back.
// It holds a handed-back response with the I/O context's operation around it, which is larger
// on Windows (an overlapped operation) than on Linux; 256 bytes stopped sufficing there once a
// response could carry a streamed body's parts.
struct ReservedBlock {
  alignas(std::max_align_t) std::byte bytes[512];
  bool taken = false;
};

// Allocates from `block` when it is free and large enough, else from operator new (which can
// fail). The block's user and the one who gives it back may be different threads, as long as
// something orders the two (the I/O context's queue does).
template <class T>
class ReservedAllocator {
 public:
  using value_type = T;

  explicit ReservedAllocator(ReservedBlock* block) noexcept : block_(block) {}
  template <class U>
  ReservedAllocator(const ReservedAllocator<U>& other) noexcept : block_(other.block()) {}

  T* allocate(std::size_t n) {
    const std::size_t size = n * sizeof(T);
    if (!block_->taken && size <= sizeof(block_->bytes) && alignof(T) <= alignof(ReservedBlock)) {
      block_->taken = true;
      return reinterpret_cast<T*>(block_->bytes);
    }
    return static_cast<T*>(::operator new(size));
  }
  void deallocate(T* p, std::size_t) noexcept {
    if (reinterpret_cast<std::byte*>(p) == block_->bytes) {
      block_->taken = false;
      return;
    }
    ::operator delete(p);
  }

  ReservedBlock* block() const noexcept { return block_; }
  friend bool operator==(const ReservedAllocator& a, const ReservedAllocator& b) noexcept {
    return a.block_ == b.block_;
  }

 private:
  ReservedBlock* block_;
};

}  // namespace vlet::http
