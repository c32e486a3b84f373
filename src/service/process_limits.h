// Process-wide limits the service adjusts at start.
#pragma once

namespace vlet {

// Raises the soft limit on open files to the hard limit where the host has such a limit
// (POSIX), so that many connections can be held at once. Failure is harmless: the service then
// holds fewer connections.
void raiseOpenFileLimit();

}  // namespace vlet
