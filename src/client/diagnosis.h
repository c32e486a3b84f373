// What `status` concludes from the requests it sends: the hello question to each port (does
// a service there prove that it holds our key?) and a signed version request to the one that
// did. Kept apart from the network so every combination can be tested.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "client/http_exchange.h"
#include "client/service_finder.h"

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
  std::vector<int> ports;    // the ports the explanation is about; empty when none
};

// `search` is what the hello probes found; `signedAnswer` what the signed version request
// got on the port that proved itself (not looked at when none did); `now` our clock when it
// was sent, in Unix seconds; `keyName` where our key came from, named in the wrong-key
// explanation. When no port proved itself, the first service that refused our key, else our
// clock, is explained instead, and else what held the ports.
Diagnosis diagnose(const ServiceSearch& search, const Result<Answer>& signedAnswer,
                   std::int64_t now, std::string_view keyName);

// An HTTP date in its only current form (RFC 9110 section 5.6.7, "Sun, 06 Nov 1994 08:49:37
// GMT") as Unix seconds; nothing for any other text.
std::optional<std::int64_t> parseHttpDate(std::string_view text);

}  // namespace vlet::client
