// Sending a body made of parts, the same way on every host: each part of the file through the
// host's file sender, each held part through the socket.
#include "http/file_sender.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <utility>

namespace vlet::http {
namespace {

class PartsSend : public std::enable_shared_from_this<PartsSend> {
 public:
  PartsSend(boost::asio::ip::tcp::socket& socket, const FileBody& body, std::uint64_t& written,
            std::function<void(SendOutcome)> done)
      : socket_(socket), body_(body), written_(written), done_(std::move(done)) {}

  // A part sent at once calls back before its send returns: the loop goes on to the next part
  // rather than nesting a call per part.
  void step() {
    while (next_ < body_.parts.size()) {
      const BodyPart& part = body_.parts[next_++];
      sentAtOnce_ = false;
      starting_ = true;
      start(part);
      starting_ = false;
      if (!sentAtOnce_) return;
    }
    finish(SendOutcome::kComplete);
  }

 private:
  void start(const BodyPart& part) {
    auto sent = [self = shared_from_this()](SendOutcome outcome) { self->partSent(outcome); };
    if (part.fromFile)
      return sendFileRange(socket_, body_.file, part.offset, part.length, written_, sent);
    boost::asio::async_write(socket_,
                             boost::asio::buffer(body_.held.data() + part.offset, part.length),
                             [this, sent](boost::system::error_code ec, std::size_t n) {
                               written_ += n;
                               sent(ec ? SendOutcome::kFailed : SendOutcome::kComplete);
                             });
  }

  void partSent(SendOutcome outcome) {
    if (outcome != SendOutcome::kComplete) return finish(outcome);
    if (starting_) {
      sentAtOnce_ = true;
      return;
    }
    step();
  }

  void finish(SendOutcome outcome) {
    if (done_) std::exchange(done_, nullptr)(outcome);
  }

  boost::asio::ip::tcp::socket& socket_;
  const FileBody& body_;
  std::uint64_t& written_;
  std::function<void(SendOutcome)> done_;
  std::size_t next_ = 0;
  bool starting_ = false;
  bool sentAtOnce_ = false;
};

}  // namespace

void sendBody(boost::asio::ip::tcp::socket& socket, const FileBody& body, std::uint64_t& written,
              std::function<void(SendOutcome)> done) {
  if (body.parts.empty())
    return sendFileRange(socket, body.file, 0, body.size, written, std::move(done));
  std::make_shared<PartsSend>(socket, body, written, std::move(done))->step();
}

}  // namespace vlet::http
