// When closed connections have left enough freed memory behind to hand it back.
#include "http/connection_tally.h"

#include <algorithm>

namespace vlet::http {

void ConnectionTally::opened() noexcept {
  std::lock_guard lock(mutex_);
  ++open_;
  most_ = std::max(most_, open_);
}

bool ConnectionTally::closed() noexcept {
  std::lock_guard lock(mutex_);
  if (open_ > 0) --open_;
  const std::size_t drop = most_ - open_;
  if (drop < kLeastDrop || open_ > most_ / 2) return false;
  // The next return waits for as many to close again, counted from those still open.
  most_ = open_;
  return true;
}

std::size_t ConnectionTally::open() noexcept {
  std::lock_guard lock(mutex_);
  return open_;
}

}  // namespace vlet::http
