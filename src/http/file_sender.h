// Streaming a file body to a socket in pieces, so that a download never holds the whole
// file in memory; a body made of parts of a file and a few bytes of its own is sent the same way.
// Each host has its own implementation: file_sender_posix.cpp copies inside the kernel with
// sendfile(2), file_sender_windows.cpp reads a small piece at a time. On POSIX hosts main
// first calls ignoreBrokenPipe (file_sender_posix.h).
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>
#include <utility>

#include "base/file.h"
#include "http/message.h"

namespace vlet::http {

enum class SendOutcome {
  kComplete,  // all `size` bytes went out
  kShort,     // the file ended before `size` bytes: the body is cut short
  kFailed,    // the socket or the file failed (client gone, read error)
};

// Sends `size` bytes of `file` from `offset` (whatever the file's position) to `socket`, then
// calls `done` on the socket's executor. A full socket never blocks the calling thread (on
// POSIX the socket is switched to non-blocking mode for that). The caller keeps `socket` and
// `file` alive and untouched until `done` runs; `done` may run before sendFileRange returns.
// Each piece written is added to `written` as it goes, so that the caller can tell a slow
// client from one that takes nothing; the caller keeps `written` alive until `done` runs.
void sendFileRange(boost::asio::ip::tcp::socket& socket, const File& file, std::uint64_t offset,
                   std::uint64_t size, std::uint64_t& written,
                   std::function<void(SendOutcome)> done);

// The first `size` bytes of `file`, as sendFileRange sends them.
inline void sendFile(boost::asio::ip::tcp::socket& socket, const File& file, std::uint64_t size,
                     std::uint64_t& written, std::function<void(SendOutcome)> done) {
  sendFileRange(socket, file, 0, size, written, std::move(done));
}

// Sends `body` to `socket` as sendFileRange sends a file: its parts one after the other, or
// without parts its file's first body.size bytes. The caller keeps `socket` and `body` alive and
// untouched until `done` runs; `done` may run before sendBody returns.
void sendBody(boost::asio::ip::tcp::socket& socket, const FileBody& body, std::uint64_t& written,
              std::function<void(SendOutcome)> done);

}  // namespace vlet::http
