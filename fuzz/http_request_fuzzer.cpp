// Any bytes sent on one connection to the real server with the service's routes, in this very
// process: what comes back must be a series of whole, well-formed responses, and the server must
// close the connection once the client has finished sending. "@@" in a request target becomes a
// valid signature for the path before it, so that the fuzzer reaches the endpoints too.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "catalog/font_catalog.h"
#include "fuzz_check.h"
#include "fuzz_tree.h"
#include "http/blocking_executor.h"
#include "http/server.h"
#include "service/routes.h"
#include "signature/signature_digest.h"

namespace {

using vlet::fuzz::check;

constexpr std::int64_t kNow = 1'700'000'000;
const vlet::SignKey kKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                            0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

// A hang shows as a finding rather than a stalled run.
constexpr int kPatienceSeconds = 20;

std::uint16_t serverPort = 0;

void startServer() {
  // The serving thread is never joined: what it uses lives until the process ends and is
  // never destroyed, or the exit would tear the server down under a thread still serving.
  static const vlet::SignContext signing{.key = kKey, .now = [] { return kNow; }};
  static auto& readers = *new vlet::http::BlockingExecutor(8, 2);
  static const auto& fonts = *new vlet::catalog::FontCatalog(readers);
  static const auto& routes = *new vlet::http::RouteTable(vlet::makeRoutes(signing, fonts));
  static auto& server = *new vlet::http::Server(routes, readers);
  auto port = server.listen("127.0.0.1:0");
  check(port.has_value(), "the server listens");
  serverPort = *port;
  std::thread([] { (void)server.run(); }).detach();
}

// Replaces each "@@" with t, r and s signed for the path that starts after the last space
// before it and ends at its '?'.
std::string signMarkers(std::string text) {
  for (std::size_t at; (at = text.find("@@")) != std::string::npos;) {
    const std::size_t space = text.rfind(' ', at);
    const std::size_t start = space == std::string::npos ? 0 : space + 1;
    const std::size_t question = text.find('?', start);
    const std::size_t end = question < at ? question : at;
    const std::string path = text.substr(start, end - start);
    const std::string t = std::to_string(kNow);
    const std::string s = vlet::computeSignature(path + t + "fuzz", kKey);
    text.replace(at, 2, "t=" + t + "&r=fuzz&s=" + s);
  }
  return text;
}

// Sends everything, ends the sending side and reads until the server closes.
std::string exchange(const std::string& request) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  check(socket >= 0, "a client socket opens");
  timeval patience{kPatienceSeconds, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(serverPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int connected = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  check(connected == 0, "the client connects", connected == 0 ? "" : std::strerror(errno));
  // The server may close early on a refused request; what it sent before is still read.
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = ::send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(socket, SHUT_WR);
  std::string answer;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    // libFuzzer's watchdog signal interrupts waits now and then.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0) {
      check(errno == ECONNRESET, "the server closes the connection in time",
            std::string(std::strerror(errno)) + " after " + answer);
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  // The client ended its sending first, so a plain close would leave its port in TIME_WAIT
  // for a minute: thousands of runs a second use up the local ports, and connecting fails.
  // The exchange is over, so the socket is dropped at once instead.
  const linger drop{.l_onoff = 1, .l_linger = 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
  ::close(socket);
  return answer;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An HTTP/1.0 request is answered in its own version.
bool isStatusLineStart(std::string_view text) {
  return text.starts_with("HTTP/1.1 ") || text.starts_with("HTTP/1.0 ");
}

// Consumes one response head from `rest` and returns its Content-Length (0 when absent), or -1
// when the head is not well formed.
long long takeHead(std::string_view& rest) {
  const std::size_t end = rest.find("\r\n\r\n");
  if (end == std::string_view::npos) return -1;
  std::string_view head = rest.substr(0, end + 2);
  rest.remove_prefix(end + 4);
  if (head.size() < 14 || !isStatusLineStart(head) || !isDigit(head[9]) || !isDigit(head[10]) ||
      !isDigit(head[11]) || head[12] != ' ') {
    return -1;
  }
  long long length = 0;
  bool sawLength = false;
  for (std::size_t line = head.find("\r\n") + 2; line < head.size();) {
    const std::size_t lineEnd = head.find("\r\n", line);
    const std::string_view field = head.substr(line, lineEnd - line);
    line = lineEnd + 2;
    const std::size_t colon = field.find(':');
    if (colon == 0 || colon == std::string_view::npos) return -1;
    if (field.find_first_of("\r\n") != std::string_view::npos) return -1;
    const std::string_view name = field.substr(0, colon);
    if (name == "Transfer-Encoding") return -1;  // the server always sends a length
    if (name != "Content-Length") continue;
    if (sawLength) return -1;
    sawLength = true;
    std::string_view value = field.substr(colon + 1);
    while (value.starts_with(' ')) value.remove_prefix(1);
    if (std::from_chars(value.data(), value.data() + value.size(), length).ptr !=
        value.data() + value.size()) {
      return -1;
    }
  }
  return length;
}

// Whether `answer` is nothing but whole responses. An answer to HEAD carries its length but no
// body, so a response may stand without one where the next response starts right after it.
bool isWholeResponses(std::string_view answer) {
  while (!answer.empty()) {
    const long long length = takeHead(answer);
    if (length < 0) return false;
    const auto bodyLength = static_cast<std::size_t>(length);
    const bool bodyFollows =
        answer.size() >= bodyLength &&
        (answer.size() == bodyLength || isStatusLineStart(answer.substr(bodyLength)));
    if (bodyFollows) {
      answer.remove_prefix(bodyLength);
      continue;
    }
    if (!answer.empty() && !isStatusLineStart(answer)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vlet::fuzz::makeFontTree();
  startServer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string request = signMarkers(std::string(reinterpret_cast<const char*>(data), size));
  const std::string answer = exchange(request);
  check(isWholeResponses(answer), "the answer is whole, well-formed responses", answer);
  return 0;
}
