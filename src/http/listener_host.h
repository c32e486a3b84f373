// The one listener setting whose meaning differs between hosts: whether other sockets may
// bind the address the listener holds. Internal to the HTTP layer; listener_posix.cpp and
// listener_windows.cpp define it.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace vlet::http::host {

// Sets the host's address rule on acceptor, open but not yet bound: no other socket may
// listen on the address while it is held, yet a restart may bind it again at once.
boost::system::error_code setAddressRule(boost::asio::ip::tcp::acceptor& acceptor);

}  // namespace vlet::http::host
