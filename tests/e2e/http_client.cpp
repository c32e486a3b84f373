#include "http_client.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <functional>

#include "service_process.h"
#include "signature/sign_key.h"
#include "signature/signature_digest.h"
#include "signature/testing/signed_query.h"

namespace vlet::e2e {

std::optional<std::string> Reply::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return std::nullopt;
}

std::vector<std::string> Reply::headerNames() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

namespace {

Reply parse(std::string raw) {
  Reply reply;
  reply.raw = raw;
  auto end = raw.find("\r\n\r\n");
  std::string head = raw.substr(0, end);
  reply.body = end == std::string::npos ? "" : raw.substr(end + 4);
  std::size_t lineEnd = head.find("\r\n");
  std::string statusLine = head.substr(0, lineEnd);
  if (statusLine.size() >= 12) reply.status = std::stoul(statusLine.substr(9, 3));
  while (lineEnd != std::string::npos) {
    std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    std::string line =
        head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    reply.headers.emplace_back(line.substr(0, colon), value);
  }
  return reply;
}

}  // namespace

std::optional<Reply> sendRaw(int port, const std::string& raw, const std::string& host) {
  namespace net = boost::asio;
  using net::ip::tcp;
  net::io_context io;
  tcp::socket socket(io);
  boost::system::error_code ec;
  const auto address = net::ip::make_address(host, ec);
  if (ec) return std::nullopt;
  socket.connect({address, static_cast<unsigned short>(port)}, ec);
  if (ec) return std::nullopt;
  // Sending and reading go on together; a send that fails leaves what was answered so far.
  net::async_write(socket, net::buffer(raw), [](boost::system::error_code, std::size_t) {});
  std::string received;
  char buffer[65536];
  std::function<void()> readMore = [&] {
    socket.async_read_some(net::buffer(buffer),
                           [&](boost::system::error_code failed, std::size_t n) {
                             received.append(buffer, n);
                             if (!failed) readMore();
                           });
  };
  readMore();
  // A service that hangs must fail the test that found it, not stall the whole run: a reply
  // that stops for this long ends where it stopped.
  while (io.run_one_for(std::chrono::seconds(30)) > 0) {
  }
  return parse(std::move(received));
}

std::optional<Reply> request(int port, const std::string& method, const std::string& target) {
  return sendRaw(port, method + " " + target +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                           "Content-Length: 0\r\n\r\n");
}

std::string fileTarget(const std::string& encodedName) {
  return "/font/file?" + signedQuery("/font/file") + "&fn=" + encodedName;
}

bool versionAnswers(int port) {
  auto reply = request(port, "GET", "/font/version?" + signedQuery("/font/version"));
  return reply && reply->status == 200;
}

std::string signedQuery(const std::string& path, const std::string& random,
                        long long offsetSeconds) {
  static const SignKey key = *parseSignKey(kTestKeyHex, "test key");
  auto now = std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
  return testing_support::signedQuery(path, key, now + offsetSeconds, random);
}

}  // namespace vlet::e2e
