#include "fake_service.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "port_holder.h"

namespace vlet::e2e {
namespace {

namespace net = boost::asio;

std::string targetOf(const std::string& head) {
  const auto first = head.find(' ');
  if (first == std::string::npos) return {};
  const auto second = head.find(' ', first + 1);
  return head.substr(first + 1, second - first - 1);
}

}  // namespace

FakeService::FakeService(int port, Script answer)
    : acceptor_(io_), port_(port), answer_(std::move(answer)) {
  boost::system::error_code ec;
  acceptor_.open(net::ip::tcp::v4(), ec);
  host::setUsualListenerOptions(acceptor_);
  acceptor_.bind({net::ip::address_v4::loopback(), static_cast<unsigned short>(port)}, ec);
  if (!ec) acceptor_.listen(16, ec);
  listening_ = !ec;
  if (listening_) thread_ = std::thread([this] { serve(); });
}

FakeService::~FakeService() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // A connection of our own wakes the accepting thread, which then sees that it is to stop.
  net::io_context io;
  net::ip::tcp::socket wake(io);
  boost::system::error_code ec;
  wake.connect({net::ip::address_v4::loopback(), static_cast<unsigned short>(port_)}, ec);
  thread_.join();
}

std::vector<std::string> FakeService::targets() const {
  std::lock_guard lock(mutex_);
  return targets_;
}

void FakeService::serve() {
  for (;;) {
    boost::system::error_code ec;
    net::ip::tcp::socket socket = acceptor_.accept(ec);
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if (ec) continue;
    net::streambuf buffer;
    const std::size_t length = net::read_until(socket, buffer, "\r\n\r\n", ec);
    if (ec) continue;
    const std::string head(net::buffers_begin(buffer.data()),
                           net::buffers_begin(buffer.data()) + static_cast<long>(length));
    {
      std::lock_guard lock(mutex_);
      targets_.push_back(targetOf(head));
    }
    const FakeReply reply = answer_(head);
    net::write(socket, net::buffer(reply.bytes), ec);
    if (!reply.stall) continue;
    char byte;
    while (!ec) socket.read_some(net::buffer(&byte, 1), ec);
  }
}

std::string queryValue(const std::string& head, const std::string& name) {
  const std::string target = targetOf(head);
  const auto mark = target.find('?');
  if (mark == std::string::npos) return {};
  std::string query = target.substr(mark + 1);
  std::size_t at = 0;
  while (at <= query.size()) {
    const auto end = std::min(query.find('&', at), query.size());
    const std::string pair = query.substr(at, end - at);
    if (pair.starts_with(name + "=")) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return {};
}

}  // namespace vlet::e2e
