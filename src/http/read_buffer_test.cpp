#include "http/read_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vlet::http {
namespace {

constexpr std::size_t kLargest = (1 << 20) + (64 << 10);

// Reads `head` into `buffer` as a slow client would send it, `piece` bytes at a time.
ReadBuffer::Room readHead(ReadBuffer& buffer, const std::string& head, std::size_t piece) {
  std::size_t sent = 0;
  while (sent < head.size()) {
    ReadBuffer::Room room = buffer.makeRoomForHead();
    if (room != ReadBuffer::Room::kReady) return room;
    auto into = buffer.room();
    std::size_t n = std::min({piece, into.size(), head.size() - sent});
    std::memcpy(into.data(), head.data() + sent, n);
    buffer.commit(n);
    sent += n;
  }
  return ReadBuffer::Room::kReady;
}

std::string held(ReadBuffer& buffer) {
  auto data = buffer.bytes().data();
  return std::string(static_cast<const char*>(data.data()), data.size());
}

TEST(ReadBuffer, AHeadCostsAboutItsLengthAndItsShareOfTheBudget) {
  HeadBudget budget(64 << 20);
  ReadBuffer buffer(budget, kLargest);
  struct Case {
    std::size_t length;
    std::size_t piece;
  };
  const Case cases[] = {{200, 200}, {3000, 100}, {70'000, 1000}, {600'000, 50'000}, {1 << 20, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string head(c.length, 'h');
    ASSERT_EQ(readHead(buffer, head, c.piece), ReadBuffer::Room::kReady);
    EXPECT_EQ(held(buffer), head);
    // Doubling while small, then 64 KiB at a time: never twice a long head.
    const std::size_t capacity = buffer.bytes().capacity();
    EXPECT_LE(capacity, std::max<std::size_t>(2 * c.length, c.length + (64 << 10)) + 1024);
    const std::size_t share =
        capacity > ReadBuffer::kUncharged ? capacity - ReadBuffer::kUncharged : 0;
    EXPECT_EQ(budget.held(), share);
    EXPECT_EQ(buffer.charged(), share);

    buffer.bytes().consume(c.length - 10);  // the parser took the head; 10 bytes follow it
    buffer.headDone();
    EXPECT_EQ(budget.held(), 0u);
    EXPECT_LE(buffer.bytes().capacity(), std::max<std::size_t>(capacity, ReadBuffer::kUncharged));
    if (capacity > ReadBuffer::kUncharged) {
      EXPECT_EQ(buffer.bytes().capacity(), 10u);  // a large buffer keeps only what follows
    }
    EXPECT_EQ(held(buffer), std::string(10, 'h'));
    buffer.bytes().consume(10);
  }
}

TEST(ReadBuffer, HeadsShareOneBudget) {
  HeadBudget budget(384 << 10);
  ReadBuffer first(budget, kLargest);
  ReadBuffer second(budget, kLargest);
  ReadBuffer third(budget, kLargest);
  ASSERT_EQ(readHead(first, std::string(150'000, 'a'), 4096), ReadBuffer::Room::kReady);
  // The second cannot grow past what the first left, and keeps what it has.
  const std::string part(100'000, 'b');
  ASSERT_EQ(readHead(second, part, 4096), ReadBuffer::Room::kReady);
  EXPECT_EQ(readHead(second, part, 4096), ReadBuffer::Room::kOverBudget);
  EXPECT_LE(budget.held(), 384u << 10);
  const std::size_t kept = second.bytes().size();
  EXPECT_GT(kept, part.size());
  EXPECT_EQ(held(second), std::string(kept, 'b'));
  // A head of a usual size draws nothing, so it still fits.
  EXPECT_EQ(readHead(third, std::string(2000, 'c'), 2000), ReadBuffer::Room::kReady);
  EXPECT_EQ(third.charged(), 0u);
  // Letting go of a head gives its share back.
  first.release();
  EXPECT_EQ(first.bytes().capacity(), 0u);
  EXPECT_EQ(budget.held(), second.charged());
  EXPECT_EQ(readHead(second, part, 4096), ReadBuffer::Room::kReady);
  second.release();
  EXPECT_EQ(budget.held(), 0u);
}

TEST(ReadBuffer, StopsAtItsLargest) {
  HeadBudget budget(64 << 20);
  ReadBuffer buffer(budget, 100'000);
  EXPECT_EQ(readHead(buffer, std::string(100'001, 'x'), 65536), ReadBuffer::Room::kFull);
  EXPECT_EQ(buffer.bytes().size(), 100'000u);
  EXPECT_EQ(buffer.bytes().capacity(), 100'000u);
}

}  // namespace
}  // namespace vlet::http
