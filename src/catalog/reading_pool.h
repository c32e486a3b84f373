// The process's font readers: a fixed set of threads, started once, that every font list
// request hands its files to. However many lists run at once, no more files are read at a
// time than the pool has threads, and the requests take turns file by file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace vlet::catalog {

class ReadingPool {
 public:
  // Starts up to `threads` reader threads at the priority of the calling thread: a list is what
  // a person waits for, and reading it at a lower priority lets any busy program on the
  // machine hold it up. Threads the system refuses are done without. A reader that has
  // run jobs and finds no more calls whenIdle, when given, before it waits: what it keeps for
  // the next job can go back to the system meanwhile.
  explicit ReadingPool(std::size_t threads, std::function<void()> whenIdle = {});
  // Waits for the jobs being run, then ends the threads.
  ~ReadingPool();
  ReadingPool(const ReadingPool&) = delete;
  ReadingPool& operator=(const ReadingPool&) = delete;

  // Runs job(0) to job(count - 1), each once, on the pool's threads, and returns when all
  // have returned. Jobs of calls made at the same time are interleaved. job must not throw.
  // A pool without threads runs the jobs on the calling thread.
  void runAll(std::size_t count, const std::function<void(std::size_t)>& job);

  std::size_t threadCount() const { return threads_.size(); }

  // The pool of the process: a thread per core (at most 4), so that a list uses every processor
  // that is idle. A reader gives its file buffer back once it runs out of files. Started on
  // first use, which the service makes on its main thread before it serves, so that the
  // readers run at the service's priority, not at that of whichever thread asked first.
  static ReadingPool& shared();

 private:
  struct Batch {
    const std::function<void(std::size_t)>* job;
    std::size_t count;
    std::size_t next = 0;
    std::size_t done = 0;
    std::condition_variable finished;
  };

  void serve();

  std::mutex mutex_;
  std::condition_variable hasWork_;
  // Batches with jobs not yet handed out; readers take one job from each in turn.
  std::list<Batch*> waiting_;
  std::size_t turn_ = 0;
  bool stopping_ = false;
  // Set before the threads start, read by them only.
  const std::function<void()> whenIdle_;
  std::vector<std::thread> threads_;
};

}  // namespace vlet::catalog
