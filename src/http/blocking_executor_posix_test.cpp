// The executor's priority, which on Linux each thread has of its own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "http/blocking_executor.h"

namespace vlet::http {
namespace {

// -1 is a valid nice value: errno tells a failure apart.
int threadNice() {
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  EXPECT_EQ(errno, 0);
  return nice;
}

// A list is what a person waits for: the threads that read it run at the priority of the
// service that starts them, never below it, or any busy program on the machine holds it up.
TEST(BlockingExecutor, ThreadsRunAtThePriorityOfTheThreadThatStartsThem) {
  const int service = threadNice();
  BlockingExecutor pool(2, 2);
  ASSERT_GT(pool.threadCount(), 0u);
  std::vector<int> seen(8, service - 1);
  pool.runAll(seen.size(), [&](std::size_t i) { seen[i] = threadNice(); });
  for (int nice : seen) EXPECT_EQ(nice, service);
}

}  // namespace
}  // namespace vlet::http
