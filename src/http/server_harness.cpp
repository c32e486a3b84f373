// The loopback server and client of the server tests.
#include "http/server_harness.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
// Boost 1.74's parser trips GCC 12's uninitialized-use analysis under the sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#pragma GCC diagnostic pop
#include <limits>
#include <random>

namespace vlet::http {

namespace net = boost::asio;
namespace beast = boost::beast;
using net::ip::tcp;

Running::Running(const RouteTable& routes, ServerLimits limits)
    : server_(routes, blocking_, limits) {
  auto port = server_.listen("127.0.0.1:0");
  EXPECT_TRUE(port) << port.error().text;
  port_ = port.value_or(0);
  thread_ = std::thread([this] { result_ = server_.run(); });
}

Running::~Running() {
  server_.stop();
  thread_.join();
  EXPECT_TRUE(result_) << result_.error().text;
}

std::string Reply::field(std::string_view name) const {
  for (const auto& [key, value] : fields)
    if (key == name) return value;
  return "<none>";
}

std::vector<std::string> Reply::names() const {
  std::vector<std::string> all;
  for (const auto& field : fields) all.push_back(field.first);
  return all;
}

Client::Client(std::uint16_t port) : socket_(io_) { connect(port); }

Client::Client() : socket_(io_) { socket_.open(tcp::v4()); }

void Client::connect(std::uint16_t port) {
  socket_.connect({net::ip::make_address("127.0.0.1"), port});
}

void Client::setReceiveBuffer(int bytes) {
  socket_.set_option(net::socket_base::receive_buffer_size(bytes));
}

void Client::send(std::string_view bytes) { net::write(socket_, net::buffer(bytes)); }

void Client::reset() {
  socket_.set_option(net::socket_base::linger(true, 0));
  socket_.close();
}

Reply Client::read(bool head) {
  beast::http::response_parser<beast::http::string_body> parser;
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  parser.skip(head);
  Reply reply;
  beast::http::async_read(socket_, buffer_, parser,
                          [&](beast::error_code ec, std::size_t) { reply.complete = !ec; });
  wait();
  if (!reply.complete) return reply;
  const auto& message = parser.get();
  reply.status = message.result_int();
  for (const auto& field : message) reply.fields.emplace_back(field.name_string(), field.value());
  reply.body = message.body();
  return reply;
}

Reply Client::exchange(std::string_view request, bool head) {
  send(request);
  return read(head);
}

std::size_t Client::readSome(std::size_t most) {
  std::size_t got = 0;
  socket_.async_read_some(buffer_.prepare(most), [&](beast::error_code ec, std::size_t n) {
    if (!ec) got = n;
  });
  wait();
  buffer_.commit(got);
  return got;
}

std::string Client::readToEnd() {
  std::string all(static_cast<const char*>(buffer_.data().data()), buffer_.size());
  buffer_.consume(buffer_.size());
  bool closed = false;
  net::async_read(socket_, net::dynamic_buffer(all),
                  [&](beast::error_code ec, std::size_t) { closed = ec == net::error::eof; });
  wait();
  EXPECT_TRUE(closed) << "the server did not close the connection";
  return all;
}

std::string Client::readThrough(std::string_view text) {
  auto held = [this] {
    return std::string_view(static_cast<const char*>(buffer_.data().data()), buffer_.size());
  };
  std::size_t found = std::string_view::npos;
  while ((found = held().find(text)) == std::string_view::npos)
    if (readSome(4096) == 0) break;
  const std::size_t length = found == std::string_view::npos ? held().size() : found + text.size();
  std::string taken(held().substr(0, length));
  buffer_.consume(length);
  return taken;
}

// The bound is on silence, not on the whole exchange: a large answer that keeps arriving is
// read to its end however long it takes (under Wine on a busy machine each read of it can wait
// tens of milliseconds for the Wine server), and only kPatience without a single completed
// read or write counts as a hang.
void Client::wait() {
  io_.restart();
  while (!io_.stopped()) {
    if (io_.run_for(kPatience) > 0) continue;
    if (io_.stopped()) return;
    ADD_FAILURE() << "no answer in time";
    socket_.close();
    io_.restart();
    io_.run();
    return;
  }
}

void waitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(done()) << "waited in vain";
}

std::string randomBytes(std::size_t size) {
  std::mt19937 generator(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

Handler fileHandler(std::string path, std::uint64_t extra) {
  return [path, extra](Response& response, const Request&) {
    auto file = File::openReadOnly(path);
    auto size = file ? file->size() : fail("no file");
    if (!size) return;
    response.set("Content-Type", "application/octet-stream");
    response.set("Content-Length", std::to_string(*size + extra));
    response.file = FileBody{std::move(*file), *size + extra, {}, {}};
  };
}

void echo(Response& response, const Request& request) {
  response.set("Content-Type", "text/plain");
  response.body = request.method + " " + request.path + " ?" + request.rawQuery;
}

RouteTable echoRoutes() {
  RouteTable routes;
  routes.add("/echo", echo, Work::kQuick);
  routes.add("/blocking echo", echo, Work::kBlocking);
  return routes;
}

}  // namespace vlet::http
