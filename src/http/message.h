// The request and response a handler sees. Handlers never touch sockets or the HTTP
// library, so they can be tested with plain values.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file.h"
#include "http/event_stream.h"

namespace vlet::http {

struct Request {
  std::string method;
  std::string path;      // percent-decoded
  std::string rawQuery;  // the text after '?', undecoded; empty when there is none
  // The local port the request arrived on (0 when unknown), for answers bound to it.
  std::uint16_t localPort = 0;
  // For a Stream route only: where the stream's events go should its answer open one, and the
  // request's Last-Event-ID field (empty when it has none).
  std::shared_ptr<EventSink> events = nullptr;
  std::string lastEventId = {};
};

// A run of a body made of parts: `length` bytes of the file from `offset`, or of FileBody::held.
struct BodyPart {
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  bool fromFile = true;
};

// A file to stream as the body. Without parts, the server sends `size` bytes from the start of
// `file`; with parts, it sends them one after the other, and `size` is the sum of their lengths.
// `held` holds the few bytes of the body that are not the file's: what the body keeps in memory
// is `held` and the parts, never the file's bytes.
struct FileBody {
  File file;
  std::uint64_t size = 0;
  std::string held;
  std::vector<BodyPart> parts;
};

struct Response {
  unsigned status = 200;
  // In the order the handler set them; the server writes them sorted by name.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When present, the body is streamed from this file and `body` is ignored.
  std::optional<FileBody> file;
  // When present (a Stream route's answer), the answer is an event stream: the head without a
  // length, then the events sent to the request's sink, until the connection ends. The
  // connection holds the subscription until then.
  std::shared_ptr<EventSubscription> stream;

  // Sets a header, replacing any value set earlier under the same name.
  void set(std::string_view name, std::string&& value) { field(name) = std::move(value); }
  void set(std::string_view name, std::string_view value) { field(name).assign(value); }
  void set(std::string_view name, const char* value) { field(name).assign(value); }
  const std::string* find(std::string_view name) const {
    for (const auto& header : headers)
      if (header.first == name) return &header.second;
    return nullptr;
  }

 private:
  // The value of the field named `name`, added if needed.
  std::string& field(std::string_view name) {
    for (auto& header : headers)
      if (header.first == name) return header.second;
    return headers.emplace_back(name, std::string()).second;
  }
};

using Handler = std::function<void(Response&, const Request&)>;

}  // namespace vlet::http
