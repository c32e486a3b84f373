// The address rule on Windows. SO_REUSEADDR means something else here: it lets a second
// socket bind an address that a listener holds and take its connections, so it is never set.
// Connections of an earlier run in TIME_WAIT do not keep a listener from binding on Windows,
// so nothing is needed for a restart. SO_EXCLUSIVEADDRUSE keeps another program of the same
// user from taking the service's port with SO_REUSEADDR while the service listens there.
#include <winsock2.h>

#include "http/listener_host.h"

namespace vlet::http::host {

boost::system::error_code setAddressRule(boost::asio::ip::tcp::acceptor& acceptor) {
  using ExclusiveAddressUse =
      boost::asio::detail::socket_option::boolean<BOOST_ASIO_OS_DEF(SOL_SOCKET),
                                                  SO_EXCLUSIVEADDRUSE>;
  boost::system::error_code ec;
  acceptor.set_option(ExclusiveAddressUse(true), ec);
  return ec;
}

}  // namespace vlet::http::host
