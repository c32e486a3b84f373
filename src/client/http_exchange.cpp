#include "client/http_exchange.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <limits>
#include <vector>

namespace vlet::client {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// A body kept in memory (the font list, an error text) stops here: far above any real answer,
// low enough that a misbehaving program on the port cannot eat the machine's memory.
constexpr std::size_t kMaxKeptBody = 256u << 20;
constexpr std::size_t kPieceSize = 64u << 10;

// Beast's stream applies its time limit to asynchronous operations only, so each step is
// started asynchronously and the context runs until it has finished.
class Exchange {
 public:
  Exchange(int port, const Timeouts& timeouts) : stream_(io_), port_(port), timeouts_(timeouts) {}

  Result<void> send(std::string_view target) {
    const net::ip::tcp::endpoint endpoint(net::ip::address_v4::loopback(),
                                          static_cast<unsigned short>(port_));
    stream_.expires_after(timeouts_.connect);
    if (auto ec = runStep([&](auto done) { stream_.async_connect(endpoint, done); }))
      return failure("connect", ec);
    http::request<http::empty_body> request{http::verb::get, std::string(target), 11};
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::connection, "close");
    request.set(http::field::user_agent, "vlet-client");
    stream_.expires_after(timeouts_.read);
    if (auto ec = runStep([&](auto done) { http::async_write(stream_, request, done); }))
      return failure("send to", ec);
    return {};
  }

  // Reads the answer's head, then its body: to `sink` when the status is 200 and a sink is
  // given, into Answer::body otherwise.
  Result<Answer> receive(const BodySink* sink, const Progress* progress, bool lengthRequired) {
    http::response_parser<http::buffer_body> parser;
    // Not boost::none: Boost 1.74 compares a Content-Length with an empty limit as if the limit
    // were below every length, and refuses every body.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(timeouts_.read);
    if (auto ec =
            runStep([&](auto done) { http::async_read_header(stream_, buffer_, parser, done); }))
      return failure("read from", ec);

    Answer answer;
    answer.status = parser.get().result_int();
    answer.date = std::string(parser.get()[http::field::date]);
    answer.disposition = std::string(parser.get()[http::field::content_disposition]);
    const std::optional<std::uint64_t> total =
        parser.content_length() ? std::optional(*parser.content_length()) : std::nullopt;
    const bool streamed = sink && answer.status == 200;

    // A download runs until the length announced, never longer: an answer that announces
    // none could go on for ever.
    if (streamed && lengthRequired && !total)
      return fail("read from " + where() + ": the answer announces no Content-Length");

    std::vector<char> piece(kPieceSize);
    std::uint64_t received = 0;
    while (!parser.is_done()) {
      parser.get().body().data = piece.data();
      parser.get().body().size = piece.size();
      // One read at a time, each with the whole idle limit: the limit is on the wait for
      // any byte, so a slow link is not cut short and a silent one is.
      stream_.expires_after(timeouts_.read);
      auto ec = runStep([&](auto done) { http::async_read_some(stream_, buffer_, parser, done); });
      // need_buffer only says the piece is full.
      if (ec && ec != http::error::need_buffer) return failure("read from", ec);
      const std::size_t size = piece.size() - parser.get().body().size;
      received += size;
      if (!streamed) {
        if (answer.body.size() + size > kMaxKeptBody)
          return fail("read from " + where() + ": answer larger than " +
                      std::to_string(kMaxKeptBody) + " bytes");
        answer.body.append(piece.data(), size);
        continue;
      }
      if (size == 0) continue;
      if (auto taken = (*sink)(std::span<const char>(piece.data(), size)); !taken)
        return propagate(taken);
      if (progress && *progress) (*progress)(received, total);
    }
    return answer;
  }

 private:
  template <class Start>
  beast::error_code runStep(Start start) {
    beast::error_code result = net::error::would_block;
    start([&result](beast::error_code ec, auto&&...) { result = ec; });
    io_.restart();
    io_.run();
    return result;
  }

  std::string where() const { return "127.0.0.1:" + std::to_string(port_); }

  std::unexpected<Error> failure(std::string_view step, const beast::error_code& ec) const {
    const std::string cause = ec == beast::error::timeout ? "timed out" : ec.message();
    return fail(std::string(step) + " " + where() + ": " + cause, ErrorKind::kOther, ec);
  }

  net::io_context io_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  int port_;
  Timeouts timeouts_;
};

}  // namespace

Result<Answer> fetch(int port, std::string_view target, const Timeouts& timeouts) {
  Exchange exchange(port, timeouts);
  if (auto sent = exchange.send(target); !sent) return propagate(sent);
  return exchange.receive(nullptr, nullptr, false);
}

Result<Answer> download(int port, std::string_view target, const Timeouts& timeouts,
                        const BodySink& sink, const Progress& progress) {
  Exchange exchange(port, timeouts);
  if (auto sent = exchange.send(target); !sent) return propagate(sent);
  return exchange.receive(&sink, &progress, true);
}

Result<Answer> stream(int port, std::string_view target, const Timeouts& timeouts,
                      const BodySink& sink) {
  Exchange exchange(port, timeouts);
  if (auto sent = exchange.send(target); !sent) return propagate(sent);
  const Progress none;
  return exchange.receive(&sink, &none, false);
}

}  // namespace vlet::client
