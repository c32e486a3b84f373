// On Linux each thread has a nice value of its own, set through its thread id, and since Linux
// 6.12 a time slice of its own too.
// The kernel's own headers, not <sched.h>, which defines the same types differently.
#include <linux/sched.h>
#include <linux/sched/types.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "base/thread_priority.h"

namespace vlet {
namespace {

// Enough that background work yields to the request threads, while it still gets a fair share
// of an otherwise idle processor.
constexpr int kBackgroundNice = 10;

// The slice a background thread asks for. The scheduler lets a running thread finish its slice
// before a waking one takes its processor, and the default slice is milliseconds long: with
// every processor busy reading fonts, a quick request would wait that long. Kernels before
// 6.12 ignore the request.
constexpr std::uint64_t kBackgroundSliceNs = 100'000;

}  // namespace

void lowerThreadPriority() {
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  sched_attr attributes{};
  attributes.size = sizeof attributes;
  attributes.sched_policy = SCHED_NORMAL;
  attributes.sched_nice = kBackgroundNice;
  attributes.sched_runtime = kBackgroundSliceNs;
  if (::syscall(SYS_sched_setattr, ::gettid(), &attributes, 0) != 0)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
}

}  // namespace vlet
