// The room that unfinished request heads may take across all the connections of a server.
// Idle connections live as long as their clients like, so what their heads hold is bounded
// in total instead of in time. Internal to the HTTP layer.
#pragma once

#include <atomic>
#include <cstddef>

namespace vlet::http {

class HeadBudget {
 public:
  explicit HeadBudget(std::size_t limit) noexcept : limit_(limit) {}
  HeadBudget(const HeadBudget&) = delete;
  HeadBudget& operator=(const HeadBudget&) = delete;

  // Takes `bytes` from what is left; false, taking nothing, when less than that is left.
  // Safe from any thread.
  [[nodiscard]] bool take(std::size_t bytes) noexcept {
    std::size_t held = held_.load(std::memory_order_relaxed);
    do {
      if (bytes > limit_ - held) return false;
    } while (!held_.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return true;
  }
  // Gives back bytes taken earlier.
  void give(std::size_t bytes) noexcept { held_.fetch_sub(bytes, std::memory_order_relaxed); }
  // What is taken now.
  std::size_t held() const noexcept { return held_.load(std::memory_order_relaxed); }

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> held_ = 0;
};

}  // namespace vlet::http
