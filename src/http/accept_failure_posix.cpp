// The failures of accept(2) that only POSIX hosts report and the server waits out.
#include <boost/asio/error.hpp>
#include <cerrno>

#include "http/accept_failure.h"

namespace vlet::http::host {

namespace net = boost::asio;
namespace errc = boost::system::errc;

// Linux hands the errors pending on a new connection to accept (accept(2), "Error handling");
// these belong to that connection alone.
bool isPassingAcceptFailure(const boost::system::error_code& ec) {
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

}  // namespace vlet::http::host

namespace vlet::http {

// Never on POSIX hosts: a connection reset while it waits to be taken is handed to accept like
// any other, and Asio accepts again by itself after one that was aborted.
bool isConnectionGoneBeforeTaken(const boost::system::error_code&) { return false; }

}  // namespace vlet::http
