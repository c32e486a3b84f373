// Holds a listening socket on a loopback port, as another program on the machine would.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vlet::e2e {

class PortHolder {
 public:
  explicit PortHolder(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Four of the service's ports lie in the kernel's range for outgoing connections, so a
    // client socket of another test may hold one for a moment: wait a little for it to go.
    // (One left in TIME_WAIT by a client holds it for a minute; see usablePort.)
    for (int tries = 0; tries < 50 && !held_; ++tries) {
      held_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::listen(fd_, 16) == 0;
      if (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~PortHolder() { ::close(fd_); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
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
