// How a connection's read buffer grows with a request head and what it draws from the budget.
#include "http/read_buffer.h"

#include <algorithm>
#include <utility>

#include "http/freed_memory.h"

namespace vlet::http {
namespace {

constexpr std::size_t kFirstSize = 1024;  // room for a usual request head in one read
constexpr std::size_t kLeastRoom = 512;   // less free room than this, and the buffer grows
constexpr std::size_t kLargestStep = 64 * 1024;
// Letting go of a buffer at least this large is worth handing the memory back to the system.
constexpr std::size_t kReturnAfter = 256 * 1024;

}  // namespace

ReadBuffer::ReadBuffer(HeadBudget& budget, std::size_t largest) noexcept
    : budget_(budget), largest_(largest), buffer_(largest) {}

ReadBuffer::~ReadBuffer() { release(); }

ReadBuffer::Room ReadBuffer::makeRoomForHead() {
  const std::size_t size = buffer_.size();
  // An empty buffer that grew for an earlier head is not kept between requests.
  if (size == 0 && buffer_.capacity() > kFirstSize) shrink();
  std::size_t capacity = buffer_.capacity();
  if (capacity - size < kLeastRoom)
    capacity =
        std::max(capacity, std::min(size + std::clamp(size, kFirstSize, kLargestStep), largest_));
  if (capacity == size) return Room::kFull;
  if (!chargeFor(capacity)) return Room::kOverBudget;
  if (capacity > buffer_.capacity()) {
    // Beast's own growth would double the buffer; its limit makes it grow to exactly this.
    buffer_.max_size(capacity);
    buffer_.reserve(capacity);
  }
  return Room::kReady;
}

boost::asio::mutable_buffer ReadBuffer::room() {
  return buffer_.prepare(buffer_.capacity() - buffer_.size());
}

void ReadBuffer::headDone() {
  budget_.give(std::exchange(charged_, 0));
  if (buffer_.capacity() > kUncharged) shrink();
  buffer_.max_size(largest_);
}

void ReadBuffer::release() noexcept {
  budget_.give(std::exchange(charged_, 0));
  buffer_.clear();
  shrink();
}

// Draws from the budget what a buffer of `capacity` bytes holds past kUncharged, taking or
// giving back the difference to what it draws now.
bool ReadBuffer::chargeFor(std::size_t capacity) {
  const std::size_t share = capacity > kUncharged ? capacity - kUncharged : 0;
  if (share > charged_ && !budget_.take(share - charged_)) return false;
  if (share < charged_) budget_.give(charged_ - share);
  charged_ = share;
  return true;
}

void ReadBuffer::shrink() noexcept {
  const std::size_t before = buffer_.capacity();
  buffer_.shrink_to_fit();
  if (before - buffer_.capacity() >= kReturnAfter) returnFreedMemory();
}

}  // namespace vlet::http
