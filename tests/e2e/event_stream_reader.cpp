#include "event_stream_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <boost/asio/write.hpp>
#include <chrono>

namespace vlet::e2e {
namespace {

namespace net = boost::asio;
using boost::system::error_code;

// Only a hang ever waits this long: every event a test waits for comes within about a second.
constexpr auto kSilenceGuard = std::chrono::seconds(20);

}  // namespace

EventStreamReader::EventStreamReader(int port, const std::string& target, const std::string& fields,
                                     int receiveBuffer)
    : socket_(io_) {
  error_code ec;
  socket_.open(net::ip::tcp::v4(), ec);
  if (receiveBuffer > 0)
    socket_.set_option(net::socket_base::receive_buffer_size(receiveBuffer), ec);
  socket_.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
  EXPECT_FALSE(ec) << "connect: " << ec.message();
  const std::string request =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
  net::write(socket_, net::buffer(request), ec);
  EXPECT_FALSE(ec) << "send: " << ec.message();
}

bool EventStreamReader::readMore() {
  if (ended_) return false;
  std::array<char, 16 * 1024> piece;
  bool got = false;
  socket_.async_read_some(net::buffer(piece), [&](error_code ec, std::size_t n) {
    buffer_.append(piece.data(), n);
    received_ += n;
    got = !ec;
    ended_ = static_cast<bool>(ec);
  });
  io_.restart();
  if (io_.run_for(kSilenceGuard) == 0) {
    ADD_FAILURE() << "the stream stayed silent";
    error_code ignored;
    socket_.close(ignored);
    io_.restart();
    io_.run();
    ended_ = true;
    return false;
  }
  return got;
}

const std::string& EventStreamReader::head() {
  if (!head_.empty()) return head_;
  std::size_t end;
  while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
    if (!readMore()) return head_;
  head_ = buffer_.substr(0, end + 4);
  buffer_.erase(0, end + 4);
  received_ = buffer_.size();
  return head_;
}

std::optional<std::string> EventStreamReader::next() {
  if (head().empty()) return std::nullopt;
  std::size_t end;
  while ((end = buffer_.find("\n\n")) == std::string::npos)
    if (!readMore()) return std::nullopt;
  std::string event = buffer_.substr(0, end);
  buffer_.erase(0, end + 2);
  return event;
}

std::optional<std::string> EventStreamReader::nextEvent() {
  for (;;) {
    auto event = next();
    if (!event || !event->starts_with(":")) return event;
  }
}

bool EventStreamReader::endsSoon() {
  while (readMore()) buffer_.clear();
  return ended_;
}

std::optional<std::string> eventField(const std::string& event, const std::string& name) {
  const std::string prefix = name + ": ";
  std::size_t at = 0;
  while (at < event.size()) {
    std::size_t end = event.find('\n', at);
    if (end == std::string::npos) end = event.size();
    if (event.compare(at, prefix.size(), prefix) == 0)
      return event.substr(at + prefix.size(), end - at - prefix.size());
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace vlet::e2e
