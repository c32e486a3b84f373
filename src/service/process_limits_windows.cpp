// Windows sets a process no limit on open handles or sockets that it could raise: they are
// bounded only by the kernel's memory. The C runtime's _setmaxstdio raises the number of its
// own stdio streams and descriptors, which the service never uses for files or connections
// (they are HANDLEs and SOCKETs), so there is nothing to raise.
#include "service/process_limits.h"

namespace vlet {

void raiseOpenFileLimit() {}

}  // namespace vlet
