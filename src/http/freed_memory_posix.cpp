// On glibc, malloc_trim returns the free parts of every heap arena; other C libraries on
// POSIX hosts give large blocks back when they are freed, or offer no such call.
#include "http/freed_memory.h"

// __GLIBC__ comes from the C library's own headers: tested before any is included, it reads
// as undefined and the trim is silently left out.
#if __has_include(<features.h>)
#include <features.h>
#endif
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
