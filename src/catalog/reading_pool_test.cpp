#include "catalog/reading_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vlet::catalog {
namespace {

// Every job runs exactly once, on the pool's threads, for pools with and without threads and
// for several callers at once; no more jobs run at a time than the pool has threads.
TEST(ReadingPool, RunsEveryJobOnceAndNoMoreAtATimeThanItsThreads) {
  struct Case {
    std::size_t threads, callers, jobs;
  };
  const Case cases[] = {{0, 1, 5}, {1, 1, 100}, {1, 4, 50}, {3, 6, 200}, {2, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.callers << " callers");
    ReadingPool pool(c.threads);
    ASSERT_EQ(pool.threadCount(), c.threads);
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::vector<std::vector<std::atomic<int>>> runs(c.callers);
    for (auto& callerRuns : runs) callerRuns = std::vector<std::atomic<int>>(c.jobs);
    std::vector<std::thread> callers;
    for (std::size_t caller = 0; caller < c.callers; ++caller) {
      callers.emplace_back([&, caller] {
        pool.runAll(c.jobs, [&](std::size_t index) {
          int now = ++running;
          for (int seen = mostRunning;
               now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
          }
          ++runs[caller][index];
          std::this_thread::yield();
          --running;
        });
        // Every job of this call has returned by now.
        for (std::size_t i = 0; i < c.jobs; ++i) EXPECT_EQ(runs[caller][i], 1) << i;
      });
    }
    for (auto& caller : callers) caller.join();
    // Without threads each caller runs its own jobs.
    const std::size_t limit = c.threads == 0 ? c.callers : c.threads;
    EXPECT_LE(mostRunning, static_cast<int>(limit));
  }
}

// A reader that ran jobs calls whenIdle once it finds no more, on its own thread, before it
// waits; never while a job of its own runs, and never before it has run one.
TEST(ReadingPool, AReaderOutOfJobsCallsWhenIdleOnItsOwnThread) {
  std::mutex mutex;
  std::condition_variable called;
  std::set<std::thread::id> idleThreads;
  std::set<std::thread::id> jobThreads;
  std::atomic<int> jobsRunning{0};
  std::atomic<bool> calledDuringAJob{false};
  ReadingPool pool(2, [&] {
    std::lock_guard lock(mutex);
    idleThreads.insert(std::this_thread::get_id());
    called.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    EXPECT_FALSE(
        called.wait_for(lock, std::chrono::milliseconds(50), [&] { return !idleThreads.empty(); }));
  }
  pool.runAll(40, [&](std::size_t) {
    ++jobsRunning;
    {
      std::lock_guard lock(mutex);
      jobThreads.insert(std::this_thread::get_id());
      if (idleThreads.contains(std::this_thread::get_id())) calledDuringAJob = true;
    }
    std::this_thread::yield();
    --jobsRunning;
  });
  std::unique_lock lock(mutex);
  ASSERT_TRUE(called.wait_for(lock, std::chrono::seconds(10),
                              [&] { return idleThreads.size() == jobThreads.size(); }));
  EXPECT_EQ(idleThreads, jobThreads);
  EXPECT_FALSE(calledDuringAJob);
}

}  // namespace
}  // namespace vlet::catalog
