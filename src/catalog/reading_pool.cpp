#include "catalog/reading_pool.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

#include "base/file_view.h"

namespace vlet::catalog {
namespace {

// Reading is bounded by memory bandwidth and the kernel's copying more than by parsing, so a
// few threads are enough.
constexpr std::size_t kMaxReaders = 4;

}  // namespace

ReadingPool::ReadingPool(std::size_t threads, std::function<void()> whenIdle)
    : whenIdle_(std::move(whenIdle)) {
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the work
    }
  }
}

ReadingPool::~ReadingPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  hasWork_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void ReadingPool::runAll(std::size_t count, const std::function<void(std::size_t)>& job) {
  if (count == 0) return;
  if (threads_.empty()) {
    for (std::size_t i = 0; i < count; ++i) job(i);
    return;
  }
  Batch batch{.job = &job, .count = count, .finished = {}};
  std::unique_lock lock(mutex_);
  waiting_.push_back(&batch);
  hasWork_.notify_all();
  batch.finished.wait(lock, [&] { return batch.done == batch.count; });
}

void ReadingPool::serve() {
  std::unique_lock lock(mutex_);
  bool worked = false;
  for (;;) {
    if (worked && waiting_.empty() && whenIdle_) {
      worked = false;
      lock.unlock();
      whenIdle_();
      lock.lock();
      continue;  // work may have come meanwhile
    }
    hasWork_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopping, and nothing left to hand out
    // One job from each waiting batch in turn, so that a long list does not hold up a short
    // one asked for meanwhile.
    auto at = std::next(waiting_.begin(), static_cast<std::ptrdiff_t>(turn_++ % waiting_.size()));
    Batch& batch = **at;
    const std::size_t index = batch.next++;
    if (batch.next == batch.count) waiting_.erase(at);
    lock.unlock();
    (*batch.job)(index);
    worked = true;
    lock.lock();
    // The caller may return, and the batch go, as soon as it sees the last job done.
    if (++batch.done == batch.count) batch.finished.notify_all();
  }
}

ReadingPool& ReadingPool::shared() {
  static ReadingPool pool(
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxReaders),
      releaseThreadFileBuffer);
  return pool;
}

}  // namespace vlet::catalog
