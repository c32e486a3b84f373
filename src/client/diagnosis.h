// What `status` concludes from the two requests it sends to the service: an unsigned one
// (does anything answer as the service?) and a signed one (does it accept our key and our
// clock?). Kept apart from the network so every combination can be tested.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "client/http_exchange.h"

namespace vlet::client {

enum class Verdict {
  kFine,          // the signed request was answered
  kNotRunning,    // no port answers as the service
  kWrongKey,      // the service refused our signature
  kClocksDiffer,  // the service refused our time
  kUnexpected,    // anything else: the signed request failed or got an answer we do not know
};

struct Diagnosis {
  Verdict verdict = Verdict::kUnexpected;
  std::string version;  // the service's version, when the signed request was answered
  // The service's clock minus ours in seconds, when the clocks differ and an answer carried a
  // readable Date header.
  std::optional<std::int64_t> clockOffset;
  std::string explanation;  // one line for the user
};

// `unsignedAnswer` is what the unsigned version request got on the port found, nothing when
// no port answered as the service (signedAnswer is then not looked at); `signedAnswer` what
// the signed version request got there; `now` our clock when it was sent, in Unix seconds;
// `keyName` where our key came from, named in the wrong-key explanation.
Diagnosis diagnose(const std::optional<Answer>& unsignedAnswer, const Result<Answer>& signedAnswer,
                   std::int64_t now, std::string_view keyName);

// An HTTP date in its only current form (RFC 9110 section 5.6.7, "Sun, 06 Nov 1994 08:49:37
// GMT") as Unix seconds; nothing for any other text.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

}  // namespace vlet::client
