// Holds a listening socket on a loopback port, as another program on the machine would.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <thread>

namespace vlet::e2e {

namespace host {
// Sets on a listener what programs on this host usually set before they bind.
void setUsualListenerOptions(boost::asio::ip::tcp::acceptor& acceptor);
}  // namespace host

class PortHolder {
 public:
  explicit PortHolder(int port) : acceptor_(io_) {
    namespace net = boost::asio;
    boost::system::error_code ec;
    acceptor_.open(net::ip::tcp::v4(), ec);
    host::setUsualListenerOptions(acceptor_);
    const net::ip::tcp::endpoint endpoint(net::ip::address_v4::loopback(),
                                          static_cast<unsigned short>(port));
    // Four of the service's ports lie in the system's range for outgoing connections, so a
    // client socket of another test may hold one for a moment: wait a little for it to go.
    // (One left in TIME_WAIT by a client holds it for a minute; see usablePort.)
    for (int tries = 0; tries < 50 && !held_; ++tries) {
      held_ = !acceptor_.bind(endpoint, ec) && !acceptor_.listen(16, ec);
      if (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  bool held() const { return held_; }

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  bool held_ = false;
};

// The first of `ports` on which a listener can be opened now, as the service's own probe
// would find it; 0 when there is none.
template <class Ports>
int firstUsablePort(const Ports& ports) {
  for (int port : ports)
    if (PortHolder(port).held()) return port;
  return 0;
}

}  // namespace vlet::e2e
