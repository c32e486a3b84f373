// On glibc, malloc_trim returns the free parts of every heap arena; other C libraries on
// POSIX hosts give large blocks back when they are freed, or offer no such call.
#include "http/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vlet::http {

void returnFreedMemory() noexcept {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace vlet::http
