// Writing an answer on the spot: straight from the I/O thread into the socket's send buffer,
// instead of through the I/O context. A short answer almost always fits that buffer; through
// async_write, every answer would cost a trip through the context and, for a connection alone
// on its thread, one more poll of the reactor. This is the request path's one measure kept for
// speed alone: without it a /font/version answer took 5.6 to 6.8 % more instructions and, on
// a connection alone on its thread, a fourth system call (2027-01-05; docs/performance.md has
// the measurements, and those of the measures that were dropped). Internal to the HTTP layer.
#pragma once

#include <array>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <cstddef>
#include <utility>

namespace vlet::http {

// What an on-the-spot write came to.
struct SpotWrite {
  std::size_t written = 0;  // the bytes the socket took
  bool failed = false;      // the socket failed: the client is gone
};

// Writes what `socket` takes of `pieces` at once. A socket not in non-blocking mode is left
// alone (nothing written, not failed), since writing to it could block the I/O thread. What
// was not written, the caller writes through the I/O context.
SpotWrite writeOnTheSpot(boost::asio::ip::tcp::socket& socket,
                         const std::array<boost::asio::const_buffer, 2>& pieces) noexcept;

// Whether a connection whose answer went whole goes on to its next request within this turn
// rather than after the turns of the other connections of its thread.
// - A pipelined request waiting in the buffer (`bufferedBytes` > 0) would be answered inside
//   this answer, and so on for as many as the buffer holds: those wait their turn.
// - The read that follows is tried at once, and so soon after the answer the client has almost
//   never sent its next request: the read comes back empty, a system call for nothing. With
//   other connections on the thread, the read waits for their turns, by which time the request
//   has often arrived. Alone (`connectionsOnThread` <= 1), the connection reads at once:
//   waiting would cost a poll of the reactor, and the client is still busy with the answer.
inline bool goOnInThisTurn(std::size_t bufferedBytes, std::size_t connectionsOnThread) {
  return bufferedBytes == 0 && connectionsOnThread <= 1;
}

// Runs `handler` on `socket`'s I/O thread after the work ready there. Through the I/O
// context's own executor the handler is kept in memory from its associated allocator, else in
// memory Asio keeps for reuse; the socket's type-erased executor would take memory of its own
// on every post. Throws what allocating throws.
template <class Handler>
void postToSocketThread(boost::asio::ip::tcp::socket& socket, Handler&& handler) {
  const auto executor = socket.get_executor();
  if (auto* io = executor.target<boost::asio::io_context::executor_type>())
    return boost::asio::post(*io, std::forward<Handler>(handler));
  boost::asio::post(executor, std::forward<Handler>(handler));
}

}  // namespace vlet::http
