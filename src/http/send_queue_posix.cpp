// The send queue on Linux: SIOCOUTQ counts the bytes not yet acknowledged by the peer.
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include "http/send_queue.h"

namespace vlet::http {

std::uint64_t bytesQueuedForPeer(boost::asio::ip::tcp::socket& socket) noexcept {
  int queued = 0;
  if (::ioctl(socket.native_handle(), SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return static_cast<std::uint64_t>(queued);
}

}  // namespace vlet::http
