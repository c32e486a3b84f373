// On Windows the C runtime's heap hands its free pages back to the system with _heapmin.
#include <malloc.h>

#include "http/freed_memory.h"

namespace vlet::http {

void returnFreedMemory() noexcept { ::_heapmin(); }

}  // namespace vlet::http
