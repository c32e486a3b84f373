#include "http/listener.h"

#include <string>

#include "http/listener_host.h"

namespace vlet::http {

Result<boost::asio::ip::tcp::endpoint> openListener(boost::asio::ip::tcp::acceptor& acceptor,
                                                    const boost::asio::ip::tcp::endpoint& endpoint,
                                                    std::string_view address) {
  boost::system::error_code ec;
  auto failed = [&](std::string_view step) {
    boost::system::error_code ignored;
    acceptor.close(ignored);
    return fail(std::string(step) + " " + std::string(address) + ": " + ec.message(),
                ErrorKind::kOther, ec);
  };
  if (acceptor.open(endpoint.protocol(), ec)) return failed("open");
  if ((ec = host::setAddressRule(acceptor))) return failed("open");
  if (acceptor.bind(endpoint, ec)) return failed("bind");
  if (acceptor.listen(boost::asio::socket_base::max_listen_connections, ec))
    return failed("listen");
  auto local = acceptor.local_endpoint(ec);
  if (ec) return failed("listen");
  return local;
}

}  // namespace vlet::http
