// On Linux each thread has a nice value of its own, set through its thread id.
#include <sys/resource.h>
#include <unistd.h>

#include "base/thread_priority.h"

namespace vlet {
namespace {

// Enough that a waking request thread preempts background work at once, while background
// work still gets a fair share of an otherwise idle processor.
constexpr int kBackgroundNice = 10;

}  // namespace

void lowerThreadPriority() {
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
}

}  // namespace vlet
