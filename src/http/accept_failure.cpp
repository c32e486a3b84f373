// The failures of accepting a connection that the server waits out, on every host; each host
// file (accept_failure_posix.cpp, accept_failure_windows.cpp) adds those only it reports.
#include "http/accept_failure.h"

namespace vlet::http {

namespace errc = boost::system::errc;

// Compared as portable conditions, so that each host's own codes for them count: Windows
// reports a failed accept through its completion port in codes of its own, and a process out
// of sockets as short of buffers.
bool isDescriptorShortage(const boost::system::error_code& ec) {
  return ec == errc::too_many_files_open || ec == errc::too_many_files_open_in_system ||
         ec == errc::no_buffer_space;
}

bool isPassingAcceptFailure(const boost::system::error_code& ec) {
  // Out of descriptors, in the process or in the whole system, or out of memory.
  if (isDescriptorShortage(ec) || ec == errc::not_enough_memory) return true;
  if (ec == errc::resource_unavailable_try_again || ec == errc::operation_would_block ||
      ec == errc::interrupted)
    return true;
  // One connection died before it was taken, or a firewall rule refused it.
  if (ec == errc::connection_aborted || ec == errc::connection_reset ||
      ec == errc::operation_not_permitted)
    return true;
  return host::isPassingAcceptFailure(ec);
}

}  // namespace vlet::http
