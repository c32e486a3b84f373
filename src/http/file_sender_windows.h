// How the Windows file sender cuts a body into pieces, apart so that tests can send in small
// pieces and check where the pieces of files past 4 GiB start. Internal to the HTTP layer;
// Windows only.
#pragma once

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <functional>

#include "base/file.h"
#include "http/file_sender.h"

namespace vlet::http::windows {

// What one download holds of its file at a time.
inline constexpr std::uint32_t kPieceSize = 64 << 10;

// One piece of the file: where it starts, as the two halves of an OVERLAPPED offset, and how
// many bytes it takes.
struct FilePiece {
  std::uint32_t offsetLow;   // OVERLAPPED::Offset
  std::uint32_t offsetHigh;  // OVERLAPPED::OffsetHigh
  std::uint32_t count;
};

// The piece after the first `sent` bytes of a body of `size` bytes (sent < size), at most
// `most` bytes long.
constexpr FilePiece nextFilePiece(std::uint64_t sent, std::uint64_t size, std::uint32_t most) {
  return {static_cast<std::uint32_t>(sent), static_cast<std::uint32_t>(sent >> 32),
          static_cast<std::uint32_t>(std::min<std::uint64_t>(size - sent, most))};
}

// sendFileRange, in pieces of at most `most` bytes (most > 0).
void sendFileInPieces(boost::asio::ip::tcp::socket& socket, const File& file, std::uint64_t offset,
                      std::uint64_t size, std::uint32_t most, std::uint64_t& written,
                      std::function<void(SendOutcome)> done);

}  // namespace vlet::http::windows
