// The failures of an accept that only Windows reports, in the codes of its completion port
// that have no portable condition: the kernel running short of its memory pools, which the
// server waits out, and connections that died before they were taken.
#include <windows.h>

#include "http/accept_failure.h"

namespace vlet::http::host {

bool isPassingAcceptFailure(const boost::system::error_code& ec) {
  if (ec.category() != boost::system::system_category()) return false;
  switch (static_cast<DWORD>(ec.value())) {
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_COMMITMENT_LIMIT:
    case ERROR_NETNAME_DELETED:
      return true;
    default:
      return false;
  }
}

}  // namespace vlet::http::host

namespace vlet::http {

// A client that reset its connection while it waited to be taken fails the accept that takes
// it: Windows reports ERROR_NETNAME_DELETED, after which Asio accepts again by itself; Wine
// reports an unexpected network error instead. Waited out, a queue of such connections would
// hold up the live ones behind it for seconds.
bool isConnectionGoneBeforeTaken(const boost::system::error_code& ec) {
  return ec.category() == boost::system::system_category() &&
         static_cast<DWORD>(ec.value()) == ERROR_UNEXP_NET_ERR;
}

}  // namespace vlet::http
