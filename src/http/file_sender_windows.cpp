// sendFile on Windows: a piece of the file at a time is read into a small buffer and written
// to the socket through the I/O context, so the file never passes through memory whole.
//
// TransmitFile would copy inside the kernel, but client editions of Windows (where this
// service runs) let only two TransmitFile calls proceed at a time across the whole system and
// queue the others: two clients that stop reading would hold up every other download.
#include "http/file_sender_windows.h"

#include <windows.h>

#include <boost/asio/write.hpp>
#include <memory>
#include <utility>

namespace vlet::http {

namespace windows {
namespace {

class Download : public std::enable_shared_from_this<Download> {
 public:
  Download(boost::asio::ip::tcp::socket& socket, HANDLE file, std::uint64_t offset,
           std::uint64_t size, std::uint32_t most, std::uint64_t& written,
           std::function<void(SendOutcome)> done)
      : socket_(socket),
        file_(file),
        offset_(offset),
        size_(size),
        most_(most),
        written_(written),
        buffer_(std::make_unique<std::byte[]>(std::min<std::uint64_t>(size, most))),
        done_(std::move(done)) {}

  void step() {
    if (sent_ == size_) return finish(SendOutcome::kComplete);
    const FilePiece piece = nextFilePiece(offset_ + sent_, offset_ + size_, most_);
    // The file is open for plain reads: with an OVERLAPPED, ReadFile reads at the offset it
    // names and returns once it has, leaving the file's position alone.
    OVERLAPPED at{};
    at.Offset = piece.offsetLow;
    at.OffsetHigh = piece.offsetHigh;
    DWORD got = 0;
    if (!::ReadFile(file_, buffer_.get(), piece.count, &got, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) return finish(SendOutcome::kShort);
      return finish(SendOutcome::kFailed);
    }
    // The file ended before the announced size: it shrank after its size was taken.
    if (got == 0) return finish(SendOutcome::kShort);
    boost::asio::async_write(
        socket_, boost::asio::buffer(buffer_.get(), got),
        [self = shared_from_this()](boost::system::error_code ec, std::size_t written) {
          if (ec) return self->finish(SendOutcome::kFailed);
          self->sent_ += written;
          self->written_ += written;
          self->step();
        });
  }

 private:
  void finish(SendOutcome outcome) { std::exchange(done_, nullptr)(outcome); }

  boost::asio::ip::tcp::socket& socket_;
  HANDLE file_;
  std::uint64_t offset_;
  std::uint64_t size_;
  std::uint32_t most_;
  std::uint64_t sent_ = 0;
  std::uint64_t& written_;
  std::unique_ptr<std::byte[]> buffer_;
  std::function<void(SendOutcome)> done_;
};

}  // namespace

void sendFileInPieces(boost::asio::ip::tcp::socket& socket, const File& file, std::uint64_t offset,
                      std::uint64_t size, std::uint32_t most, std::uint64_t& written,
                      std::function<void(SendOutcome)> done) {
  std::make_shared<Download>(socket, reinterpret_cast<HANDLE>(file.native()), offset, size, most,
                             written, std::move(done))
      ->step();
}

}  // namespace windows

void sendFileRange(boost::asio::ip::tcp::socket& socket, const File& file, std::uint64_t offset,
                   std::uint64_t size, std::uint64_t& written,
                   std::function<void(SendOutcome)> done) {
  windows::sendFileInPieces(socket, file, offset, size, windows::kPieceSize, written,
                            std::move(done));
}

}  // namespace vlet::http
