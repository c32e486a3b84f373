// On Windows a thread's priority is its own; threads it starts begin at normal priority, so
// each background thread lowers itself.
#include <windows.h>

#include "base/thread_priority.h"

namespace vlet {

void lowerThreadPriority() {
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace vlet
