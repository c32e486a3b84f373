// One GET request to the service on loopback and its answer, over Boost.Beast, with a bound on
// how long connecting and each read may take, so that a port held by a program that never
// answers costs seconds, not forever.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet::client {

// What came back: the status, the body (for a download's 200 answer it went to the sink
// instead and this is empty), the Date and Content-Disposition headers (empty when absent).
struct Answer {
  unsigned status = 0;
  std::string body;
  std::string date;
  std::string disposition = {};
};

struct Timeouts {
  std::chrono::milliseconds connect;
  // The longest wait for the next byte of an answer: a long download is not cut short as
  // long as bytes keep coming.
  std::chrono::milliseconds read;
};

// Sends "GET <target>" to 127.0.0.1:port with "Connection: close" and reads the whole answer.
// Fails with "connect 127.0.0.1:<port>: <cause>", "send to 127.0.0.1:<port>: <cause>" or
// "read from 127.0.0.1:<port>: <cause>" ("timed out" when a step took longer than allowed),
// also when the answer's body ends before its Content-Length.
[[nodiscard]] Result<Answer> fetch(int port, std::string_view target, const Timeouts& timeouts);

// Receives one piece of a body; a failure ends the download with that error.
using BodySink = std::function<Result<void>(std::span<const char>)>;
// Told the bytes received so far and the total when the answer gave one.
using Progress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

// As fetch, but the body of a 200 answer goes piece by piece to `sink` (never held whole in
// memory) with `progress` told after each piece, and stops at its Content-Length; any other
// answer's body is kept in Answer::body. Fails as fetch does, with the sink's error, or with
// "read from 127.0.0.1:<port>: the answer announces no Content-Length" for a 200 answer
// without one (before any of its body goes to the sink).
[[nodiscard]] Result<Answer> download(int port, std::string_view target, const Timeouts& timeouts,
                                      const BodySink& sink, const Progress& progress);

// As download, for an answer whose body lasts as long as the connection (an event stream): the
// body of a 200 answer goes to `sink` as it arrives until the service closes the connection,
// which ends it with success; a silence longer than the read time limit fails it with "read
// from 127.0.0.1:<port>: timed out".
[[nodiscard]] Result<Answer> stream(int port, std::string_view target, const Timeouts& timeouts,
                                    const BodySink& sink);

}  // namespace vlet::client
