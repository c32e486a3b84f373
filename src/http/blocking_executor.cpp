#include "http/blocking_executor.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

namespace vlet::http {

BlockingExecutor::BlockingExecutor(std::size_t threads, std::size_t jobLimit,
                                   std::function<void()> whenIdle)
    : jobLimit_(std::max<std::size_t>(jobLimit, 1)), whenIdle_(std::move(whenIdle)) {
  for (std::size_t i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the work
    }
  }
}

BlockingExecutor::~BlockingExecutor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void BlockingExecutor::post(std::move_only_function<void()> task) {
  if (threads_.empty()) return task();
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
}

bool BlockingExecutor::isOwnThread() const {
  const auto self = std::this_thread::get_id();
  return std::ranges::any_of(threads_, [&](const std::thread& t) { return t.get_id() == self; });
}

std::size_t BlockingExecutor::takeJob(Batch& batch) {
  const std::size_t index = batch.next++;
  if (batch.next == batch.count) batches_.remove(&batch);
  ++jobsRunning_;
  return index;
}

void BlockingExecutor::runJob(std::unique_lock<std::mutex>& lock, Batch& batch, std::size_t index) {
  lock.unlock();
  (*batch.job)(index);
  lock.lock();
  --jobsRunning_;
  // The caller may return, and the batch go, as soon as it sees the last job done.
  ++batch.done;
  changed_.notify_all();
}

void BlockingExecutor::runAll(std::size_t count, const std::function<void(std::size_t)>& job) {
  if (count == 0) return;
  if (threads_.empty()) {
    for (std::size_t i = 0; i < count; ++i) job(i);
    return;
  }
  Batch batch{.job = &job, .count = count};
  const bool helps = isOwnThread();
  std::unique_lock lock(mutex_);
  batches_.push_back(&batch);
  changed_.notify_all();
  for (;;) {
    const bool mine = helps && batch.next < batch.count && jobsRunning_ < jobLimit_;
    if (mine) {
      runJob(lock, batch, takeJob(batch));
      continue;
    }
    if (batch.done == batch.count) return;
    changed_.wait(lock);
  }
}

void BlockingExecutor::serve() {
  std::unique_lock lock(mutex_);
  bool worked = false;
  for (;;) {
    if (worked && tasks_.empty() && batches_.empty() && whenIdle_) {
      worked = false;
      lock.unlock();
      whenIdle_();
      lock.lock();
      continue;  // work may have come meanwhile
    }
    changed_.wait(lock, [this] {
      return !tasks_.empty() || canTakeJob() ||
             (stopping_ && batches_.empty() && jobsRunning_ == 0);
    });
    if (!tasks_.empty()) {
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      // What the task held goes before its end is seen (PostedTasks counts on it).
      task = nullptr;
      worked = true;
      lock.lock();
      continue;
    }
    if (!canTakeJob()) return;  // stopping, and nothing left to hand out
    // One job from each waiting batch in turn, so that a long list does not hold up a short
    // one asked for meanwhile.
    auto at = std::next(batches_.begin(), static_cast<std::ptrdiff_t>(turn_++ % batches_.size()));
    Batch& batch = **at;
    runJob(lock, batch, takeJob(batch));
    worked = true;
  }
}

PostedTasks::~PostedTasks() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return pending_ == 0; });
}

void PostedTasks::post(std::move_only_function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    ++pending_;
  }
  executor_.post([this, task = std::move(task)]() mutable {
    task();
    task = nullptr;
    std::lock_guard lock(mutex_);
    if (--pending_ == 0) finished_.notify_all();
  });
}

}  // namespace vlet::http
