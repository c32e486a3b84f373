// A deliberately plain HTTP/1.1 client for the end-to-end tests: it sends bytes exactly as
// given and reports the response exactly as it came off the wire.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vlet::e2e {

struct Reply {
  unsigned status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // wire order
  std::string body;
  std::string raw;

  std::optional<std::string> header(const std::string& name) const;
  std::vector<std::string> headerNames() const;
};

// Sends `raw` to 127.0.0.1:port and reads until the server closes the connection.
// Returns nothing when the connection fails.
std::optional<Reply> sendRaw(int port, const std::string& raw,
                             const std::string& host = "127.0.0.1");

// One request with "Connection: close".
std::optional<Reply> request(int port, const std::string& method, const std::string& target);

// Whether a version request signed with the test key is answered with status 200.
bool versionAnswers(int port);

// The target that asks for the font file named `encodedName` (percent-encoded as sent),
// signed now with the test key.
std::string fileTarget(const std::string& encodedName);

// The query a client signs for `path` now, with the test key.
std::string signedQuery(const std::string& path, const std::string& random = "k3j9",
                        long long offsetSeconds = 0);

}  // namespace vlet::e2e
