// The process-wide setting that sending files needs on POSIX hosts: sendfile(2) takes no
// MSG_NOSIGNAL, so a write to a connection whose client has gone raises SIGPIPE, whose default
// ends the process. A setting for the whole process, so main makes it, not the server.
#pragma once

namespace vlet::http {

// Ignores SIGPIPE in the whole process, so that a client that hangs up in the middle of a
// body costs a failed send (EPIPE) instead of the process. Call it early in main, before
// serving; calling it again does nothing more.
void ignoreBrokenPipe();

}  // namespace vlet::http
