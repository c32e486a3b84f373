// The threads that run blocking work: the handlers of Blocking routes and the jobs they fan
// out (the files of a font list). It lives beside the server, which runs its Blocking routes
// on it and must not know what they do; the font catalog hands it the files it reads. A
// request's handler and its files so share one set of threads, and no thread ever waits idle
// on another pool: a handler that waits for its files runs those not yet taken itself.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace vlet::http {

class BlockingExecutor {
 public:
  // Starts up to `threads` threads at the priority of the calling thread: a list is what a
  // person waits for, and running it at a lower priority lets any busy program on the machine
  // hold it up. Threads the system refuses are done without. No more than `jobLimit` jobs of
  // runAll run at a time, however many batches wait (each holds a file's bytes). A thread that
  // has run work and finds no more calls whenIdle, when given, before it waits: what it keeps
  // for the next job can go back to the system meanwhile.
  BlockingExecutor(std::size_t threads, std::size_t jobLimit, std::function<void()> whenIdle = {});
  // Runs what was posted and what batches still hold, then ends the threads. No call may be
  // made once it has begun.
  ~BlockingExecutor();
  BlockingExecutor(const BlockingExecutor&) = delete;
  BlockingExecutor& operator=(const BlockingExecutor&) = delete;

  // Runs task once on one of the threads, before any job of a batch that is not yet taken;
  // an executor without threads runs it on the calling thread before returning. task must not
  // throw.
  void post(std::move_only_function<void()> task);

  // Runs job(0) to job(count - 1), each once, and returns when all have returned. The jobs of
  // batches that wait at the same time are taken one from each in turn. Called from one of the
  // executor's threads (a posted task), the caller runs its batch's jobs not yet taken itself
  // while it waits, so a batch finishes even when every thread is a task waiting on one;
  // called from any other thread, it waits. An executor without threads runs the jobs on the
  // calling thread. job must not throw.
  void runAll(std::size_t count, const std::function<void(std::size_t)>& job);

  std::size_t threadCount() const { return threads_.size(); }

 private:
  struct Batch {
    const std::function<void(std::size_t)>* job;
    std::size_t count;
    std::size_t next = 0;
    std::size_t done = 0;
  };

  void serve();
  bool isOwnThread() const;
  bool canTakeJob() const { return !batches_.empty() && jobsRunning_ < jobLimit_; }
  // Runs the job at index of batch with the lock released, and counts it done.
  void runJob(std::unique_lock<std::mutex>& lock, Batch& batch, std::size_t index);
  // Hands out the next job of batch, which must have one left.
  std::size_t takeJob(Batch& batch);

  std::mutex mutex_;
  // Told of every change: work posted, a batch added, a job done.
  std::condition_variable changed_;
  std::deque<std::move_only_function<void()>> tasks_;
  // Batches with jobs not yet handed out; jobs are taken from each in turn.
  std::list<Batch*> batches_;
  std::size_t turn_ = 0;
  std::size_t jobsRunning_ = 0;
  bool stopping_ = false;
  // Set before the threads start, read by them only.
  const std::size_t jobLimit_;
  const std::function<void()> whenIdle_;
  std::vector<std::thread> threads_;
};

// The tasks one owner posted to an executor, so that it can wait for them before it goes: a
// server waits so before it tears down the connections and I/O contexts its tasks use.
class PostedTasks {
 public:
  explicit PostedTasks(BlockingExecutor& executor) : executor_(executor) {}
  // Waits until every task posted through this has run and let go of what it held.
  ~PostedTasks();
  PostedTasks(const PostedTasks&) = delete;
  PostedTasks& operator=(const PostedTasks&) = delete;

  // Posts task to the executor (see BlockingExecutor::post).
  void post(std::move_only_function<void()> task);

 private:
  BlockingExecutor& executor_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::size_t pending_ = 0;
};

}  // namespace vlet::http
