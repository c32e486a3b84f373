// The failures of an accept that only Windows reports and the server waits out, in the codes
// of its completion port that have no portable condition: the kernel running short of its
// memory pools, and a client that reset its connection before it was taken.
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
