// Background work (directory walks, font reading) yields the processor to the threads that
// answer quick requests, so a burst of heavy requests does not delay the light ones.
#pragma once

namespace vlet {

// Lowers the calling thread's scheduling priority, once; later calls do nothing. Whether
// threads it starts afterwards inherit the lower priority depends on the host, so each thread
// that is to run lower calls it itself. Failure is harmless and ignored.
void lowerThreadPriority();

}  // namespace vlet
