// The failures of accept(2) that the server waits out.
#include "http/accept_failure.h"

#include <boost/asio/error.hpp>
#include <cerrno>

namespace vlet::http {

namespace net = boost::asio;
namespace errc = boost::system::errc;

namespace {

// Linux hands the errors pending on a new connection to accept (accept(2), "Error handling");
// these belong to that connection alone.
bool isPendingNetworkError(const boost::system::error_code& ec) {
  if (ec == net::error::network_down || ec == net::error::network_unreachable ||
      ec == net::error::host_unreachable || ec == net::error::no_protocol_option ||
      ec == net::error::operation_not_supported || ec == errc::protocol_error)
    return true;
#if defined(EHOSTDOWN) && defined(ENONET)
  if (ec.category() == boost::system::system_category())
    return ec.value() == EHOSTDOWN || ec.value() == ENONET;
#endif
  return false;
}

}  // namespace

bool isPassingAcceptFailure(const boost::system::error_code& ec) {
  // Out of descriptors, in the process or in the whole system, or out of memory.
  if (ec == net::error::no_descriptors || ec == errc::too_many_files_open_in_system ||
      ec == net::error::no_buffer_space || ec == net::error::no_memory)
    return true;
  if (ec == net::error::try_again || ec == net::error::would_block || ec == net::error::interrupted)
    return true;
  // One connection died before it was taken, or a firewall rule refused it.
  if (ec == net::error::connection_aborted || ec == net::error::connection_reset ||
      ec == errc::operation_not_permitted)
    return true;
  return isPendingNetworkError(ec);
}

}  // namespace vlet::http
