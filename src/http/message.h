// The request and response a handler sees. Handlers never touch sockets or the HTTP
// library, so they can be tested with plain values.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file.h"

namespace vlet::http {

struct Request {
  std::string method;
  std::string path;      // percent-decoded
  std::string rawQuery;  // the text after '?', undecoded; empty when there is none
};

// A file to stream as the body: the server sends `size` bytes from the start of `file`.
struct FileBody {
  File file;
  std::uint64_t size = 0;
};

struct Response {
  unsigned status = 200;
  // In the order the handler set them; the server writes them sorted by name.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When present, the body is streamed from this file and `body` is ignored.
  std::optional<FileBody> file;

  // Sets a header, replacing any value set earlier under the same name.
  void set(std::string_view name, std::string value) {
    for (auto& header : headers) {
      if (header.first == name) {
        header.second = std::move(value);
        return;
      }
    }
    headers.emplace_back(name, std::move(value));
  }
  const std::string* find(std::string_view name) const {
    for (const auto& header : headers)
      if (header.first == name) return &header.second;
    return nullptr;
  }
};

using Handler = std::function<void(Response&, const Request&)>;

}  // namespace vlet::http
