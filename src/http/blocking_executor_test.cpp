#include "http/blocking_executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vlet::http {
namespace {

// Every job runs exactly once, on the executor's threads, for executors with and without
// threads and for several callers at once; no more jobs run at a time than the executor has
// threads.
TEST(BlockingExecutor, RunsEveryJobOnceAndNoMoreAtATimeThanItsThreads) {
  struct Case {
    std::size_t threads, callers, jobs;
  };
  const Case cases[] = {{0, 1, 5}, {1, 1, 100}, {1, 4, 50}, {3, 6, 200}, {2, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.callers << " callers");
    BlockingExecutor pool(c.threads, c.threads);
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

// A thread that ran jobs calls whenIdle once it finds no more, on its own thread, before it
// waits; never while a job of its own runs, and never before it has run one.
TEST(BlockingExecutor, AThreadOutOfJobsCallsWhenIdleOnItsOwnThread) {
  std::mutex mutex;
  std::condition_variable called;
  std::set<std::thread::id> idleThreads;
  std::set<std::thread::id> jobThreads;
  std::atomic<int> jobsRunning{0};
  std::atomic<bool> calledDuringAJob{false};
  BlockingExecutor pool(2, 2, [&] {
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

// Posted tasks that fan out jobs and wait for them (as a list's handler does) all finish, even
// when there are more such tasks than threads and every thread is one of them: a waiting task
// runs its own jobs. Each job runs once, and no more jobs run at a time than the limit.
TEST(BlockingExecutor, TasksWaitingOnTheirJobsFinishWhenEveryThreadIsOne) {
  struct Case {
    std::size_t threads, jobLimit, tasks, jobs;
  };
  const Case cases[] = {{1, 1, 3, 20}, {2, 2, 2, 50}, {2, 1, 6, 30}, {4, 2, 8, 40}, {0, 1, 2, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads, limit " << c.jobLimit << ", " << c.tasks << " tasks");
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::vector<std::vector<std::atomic<int>>> runs(c.tasks);
    for (auto& taskRuns : runs) taskRuns = std::vector<std::atomic<int>>(c.jobs);
    std::mutex mutex;
    std::condition_variable allDone;
    std::size_t done = 0;
    {
      BlockingExecutor executor(c.threads, c.jobLimit);
      for (std::size_t task = 0; task < c.tasks; ++task) {
        executor.post([&, task] {
          executor.runAll(c.jobs, [&](std::size_t index) {
            int now = ++running;
            for (int seen = mostRunning;
                 now > seen && !mostRunning.compare_exchange_weak(seen, now);) {
            }
            ++runs[task][index];
            std::this_thread::yield();
            --running;
          });
          std::lock_guard lock(mutex);
          ++done;
          allDone.notify_all();
        });
      }
      std::unique_lock lock(mutex);
      // A hang guard only: a deadlock never ends.
      ASSERT_TRUE(
          allDone.wait_for(lock, std::chrono::seconds(20), [&] { return done == c.tasks; }));
    }
    for (std::size_t task = 0; task < c.tasks; ++task)
      for (std::size_t i = 0; i < c.jobs; ++i) EXPECT_EQ(runs[task][i], 1) << task << " " << i;
    EXPECT_LE(mostRunning, static_cast<int>(c.jobLimit));
  }
}

// An owner's tasks have all run, and let go of what they held, once its PostedTasks is gone:
// a server counts on it before it tears down what its connections use.
TEST(BlockingExecutor, PostedTasksWaitsForEveryTaskItPosted) {
  BlockingExecutor executor(2, 2);
  std::atomic<int> ran{0};
  auto held = std::make_shared<int>(0);
  {
    PostedTasks tasks(executor);
    for (int i = 0; i < 50; ++i) {
      tasks.post([&ran, held] {
        std::this_thread::yield();
        ++ran;
      });
    }
  }
  EXPECT_EQ(ran, 50);
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace vlet::http
