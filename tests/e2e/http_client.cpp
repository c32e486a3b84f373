#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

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
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  // A service that hangs must fail the test that found it, not stall the whole run: a reply
  // that stops for this long ends where it stopped.
  timeval patience{.tv_sec = 30, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  std::size_t sent = 0;
  while (sent < raw.size()) {
    ssize_t n = ::send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string received;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return parse(std::move(received));
}

std::optional<Reply> request(int port, const std::string& method, const std::string& target) {
  return sendRaw(port, method + " " + target +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                           "Content-Length: 0\r\n\r\n");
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
