// Windows does not tell what a socket holds for its peer; a write there completes as the client
// takes its bytes, so the count of bytes written shows progress by itself.
#include "http/send_queue.h"

namespace vlet::http {

std::uint64_t bytesQueuedForPeer(boost::asio::ip::tcp::socket&) noexcept { return 0; }

}  // namespace vlet::http
