// Opening a TCP listener for the server. Internal to the HTTP layer.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <string_view>

#include "base/error.h"

namespace vlet::http {

// Opens acceptor on endpoint with the host's address rule (listener_host.h) and starts
// listening; returns the endpoint it listens on (a port 0 is chosen by the system). Fails with
// "<step> <address>: <cause>", step "open", "bind" or "listen", and leaves the acceptor closed.
// `address` only names the endpoint in errors.
[[nodiscard]] Result<boost::asio::ip::tcp::endpoint> openListener(
    boost::asio::ip::tcp::acceptor& acceptor, const boost::asio::ip::tcp::endpoint& endpoint,
    std::string_view address);

}  // namespace vlet::http
