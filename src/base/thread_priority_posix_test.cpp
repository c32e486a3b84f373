#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "base/thread_priority.h"

namespace vlet {
namespace {

// The slice the kernel reports for thread tid, when it reports one (Linux 6.12 and later with
// scheduler statistics); 0 otherwise.
long reportedSlice(pid_t tid) {
  std::ifstream sched("/proc/self/task/" + std::to_string(tid) + "/sched");
  for (std::string line; std::getline(sched, line);) {
    if (line.starts_with("se.slice")) return std::stol(line.substr(line.find(':') + 1));
  }
  return 0;
}

TEST(ThreadPriority, LowersOnlyTheCallingThreadToABackgroundNiceAndShortSlice) {
  const pid_t self = ::gettid();
  const int before = ::getpriority(PRIO_PROCESS, static_cast<id_t>(self));
  const long sliceBefore = reportedSlice(self);
  int lowered = 0;
  long slice = 0;
  std::thread([&] {
    lowerThreadPriority();
    lowerThreadPriority();  // a second call changes nothing
    lowered = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    slice = reportedSlice(::gettid());
  }).join();
  EXPECT_EQ(lowered, 10);
  EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(self)), before);
  if (sliceBefore != 0) {
    EXPECT_EQ(slice, 100'000);
    EXPECT_EQ(reportedSlice(self), sliceBefore);
  }
}

}  // namespace
}  // namespace vlet
