// Streaming a file body to a socket in pieces, so that a download never holds the whole
// file in memory. Each host has its own implementation: file_sender_posix.cpp copies inside
// the kernel with sendfile(2), file_sender_windows.cpp reads a small piece at a time.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>

#include "base/file.h"

namespace vlet::http {

enum class SendOutcome {
  Complete,  // all `size` bytes went out
  Short,     // the file ended before `size` bytes: the body is cut short
  Failed,    // the socket or the file failed (client gone, read error)
};

// Makes a client that hangs up in the middle of a body cost a failed send instead of the
// process, on hosts whose file copy cannot be told per call not to raise a broken-pipe signal
// (POSIX). Called once before serving; calling it again does nothing more.
void prepareFileSending();

// Sends the first `size` bytes of `file` (from offset 0, whatever its position) to `socket`,
// then calls `done` on the socket's executor. A full socket never blocks the calling thread
// (on POSIX the socket is switched to non-blocking mode for that). Each piece written is added
// to `written` as it goes, so that the caller can tell a slow client from one that takes
// nothing. The caller keeps `socket`, `file` and `written` alive and `socket` and `file`
// untouched until `done` runs; `done` may run before sendFile returns.
void sendFile(boost::asio::ip::tcp::socket& socket, const File& file, std::uint64_t size,
              std::uint64_t& written, std::function<void(SendOutcome)> done);

}  // namespace vlet::http
