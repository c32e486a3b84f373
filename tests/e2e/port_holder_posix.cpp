// How a program on POSIX hosts usually opens a listener, for PortHolder.
#include "port_holder.h"

namespace vlet::e2e::host {

// SO_REUSEADDR: binding while connections of the port sit in TIME_WAIT, never sharing it.
void setUsualListenerOptions(boost::asio::ip::tcp::acceptor& acceptor) {
  boost::system::error_code ignored;
  acceptor.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), ignored);
}

}  // namespace vlet::e2e::host
