// Handing freed heap memory back to the system. The C library keeps freed blocks for reuse,
// so after a burst of large buffers the process would stay as large as at its peak.
#pragma once

namespace vlet::http {

// Returns what the heap holds free to the system, where the C library allows; else nothing.
// Costs a walk over the heap: for use after releasing a large block, not after every free.
void returnFreedMemory() noexcept;

}  // namespace vlet::http
