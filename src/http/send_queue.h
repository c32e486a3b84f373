// How much of what a connection wrote the system still holds for the client (not yet sent, or
// sent and not yet acknowledged): the stalled-write check reads progress from it, since the
// system may take many of a slow client's bytes before a waiting write goes on. Internal to
// the HTTP layer; send_queue_posix.cpp and send_queue_windows.cpp define it.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <cstdint>

namespace vlet::http {

// The bytes queued in `socket` for its peer; 0 where the host does not tell (Windows, where a
// write completes as the client takes its bytes) or on failure.
std::uint64_t bytesQueuedForPeer(boost::asio::ip::tcp::socket& socket) noexcept;

}  // namespace vlet::http
