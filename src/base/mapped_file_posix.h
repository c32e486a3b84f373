// The process-wide half of guarded reads on POSIX hosts: the SIGBUS handler that turns a fault
// in a mapping that shrank into a zero page. A setting for the whole process, so main installs
// it, not the code that maps.
#pragma once

namespace vlet {

// Makes SIGBUS go to the handler that MappedFile::guardedRead relies on; until it is called,
// a mapped file that shrinks under a guarded read ends the process. A fault outside a guarded
// read goes to the handler that SIGBUS had before (or, if that was the default or "ignore",
// ends the process as the default does). Call it early in main, before threads start; calling
// it again while ours is installed does nothing, and after another handler replaced ours it
// installs ours again over that one.
void installBusErrorHandler();

}  // namespace vlet
