// sendFile on Linux: sendfile(2) from the file to the non-blocking socket, a bounded piece
// at a time, waiting for writability through Asio so the I/O thread never blocks.
#include "http/file_sender_posix.h"

#include <signal.h>
#include <sys/sendfile.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <cerrno>
#include <memory>

#include "http/file_sender.h"

namespace vlet::http {

void ignoreBrokenPipe() { ::signal(SIGPIPE, SIG_IGN); }
namespace {

// One sendfile call moves at most this much; the kernel takes what fits in the socket.
constexpr std::uint64_t kPiece = 1 << 20;
// After this many bytes in one go the operation yields, so that one fast download cannot
// starve the other connections served by the same I/O thread.
constexpr std::uint64_t kTurn = 8 << 20;

class FileSend : public std::enable_shared_from_this<FileSend> {
 public:
  FileSend(boost::asio::ip::tcp::socket& socket, int fd, std::uint64_t offset, std::uint64_t size,
           std::uint64_t& written, std::function<void(SendOutcome)> done)
      : socket_(socket),
        fd_(fd),
        offset_(offset),
        size_(size),
        written_(written),
        done_(std::move(done)) {}

  void step() {
    std::uint64_t turn = 0;
    while (sent_ < size_) {
      if (turn >= kTurn) {
        boost::asio::post(socket_.get_executor(), [self = shared_from_this()] { self->step(); });
        return;
      }
      off_t offset = static_cast<off_t>(offset_ + sent_);
      auto piece = static_cast<std::size_t>(std::min(size_ - sent_, kPiece));
      ssize_t n = ::sendfile(socket_.native_handle(), fd_, &offset, piece);
      if (n > 0) {
        sent_ += static_cast<std::uint64_t>(n);
        written_ += static_cast<std::uint64_t>(n);
        turn += static_cast<std::uint64_t>(n);
        continue;
      }
      if (n == 0) return finish(SendOutcome::kShort);  // the file shrank under us
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return waitWritable();
      return finish(SendOutcome::kFailed);
    }
    finish(SendOutcome::kComplete);
  }

 private:
  void waitWritable() {
    socket_.async_wait(boost::asio::ip::tcp::socket::wait_write,
                       [self = shared_from_this()](boost::system::error_code ec) {
                         if (ec) return self->finish(SendOutcome::kFailed);
                         self->step();
                       });
  }

  void finish(SendOutcome outcome) { std::exchange(done_, nullptr)(outcome); }

  boost::asio::ip::tcp::socket& socket_;
  int fd_;
  std::uint64_t offset_;
  std::uint64_t size_;
  std::uint64_t sent_ = 0;
  std::uint64_t& written_;
  std::function<void(SendOutcome)> done_;
};

}  // namespace

void sendFileRange(boost::asio::ip::tcp::socket& socket, const File& file, std::uint64_t offset,
                   std::uint64_t size, std::uint64_t& written,
                   std::function<void(SendOutcome)> done) {
  boost::system::error_code ec;
  socket.native_non_blocking(true, ec);
  if (ec) return done(SendOutcome::kFailed);
  std::make_shared<FileSend>(socket, static_cast<int>(file.native()), offset, size, written,
                             std::move(done))
      ->step();
}

}  // namespace vlet::http
