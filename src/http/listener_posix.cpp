// The address rule on POSIX hosts, where SO_REUSEADDR lets a listener bind while connections
// of an earlier run sit in TIME_WAIT but never lets two sockets listen on one address.
#include "http/listener_host.h"

namespace vlet::http::host {

boost::system::error_code setAddressRule(boost::asio::ip::tcp::acceptor& acceptor) {
  // Never SO_REUSEPORT: that would let another process share the port.
  boost::system::error_code ec;
  acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), ec);
  return ec;
}

}  // namespace vlet::http::host
