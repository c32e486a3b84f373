// Finding the service: the ports it may listen on, and the proof that tells it from any other
// program holding one of them. Only a port whose answer proves that it holds our key, for
// that very port, is ever sent anything else: a program that imitates the service's refusals
// and relays our requests to the service elsewhere gets a proof for the wrong port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "client/http_exchange.h"
#include "signature/signature_digest.h"

namespace vlet::client {

// Short limits for looking: a port that takes longer to answer is not the service.
inline constexpr Timeouts kProbeTimeouts{std::chrono::seconds(2), std::chrono::seconds(2)};

// An error answer's text without the line feed the service ends it with.
std::string_view errorText(const Answer& answer);

// What a port answered to our signed "/font/hello" question.
enum class PortAnswer {
  kSilent,       // no connection, or no answer in time
  kProven,       // the proof for this port and our nonce under our key
  kKeyRefused,   // "sign wrong": a service with another key
  kTimeRefused,  // "time wrong" with a Date header that shows the clocks do differ
  kOther,        // anything else: another program (a wrong proof, a 404, a "time wrong"
                 // that the clocks do not explain)
};

struct PortProbe {
  int port = 0;
  PortAnswer kind = PortAnswer::kSilent;
  std::optional<Answer> answer;  // what came back, when anything did
};

// The ports asked in order, up to the first that proved itself.
struct ServiceSearch {
  std::vector<PortProbe> probes;

  // The first probe of that kind, or nullptr.
  const PortProbe* first(PortAnswer kind) const;
  // The ports whose probes were of that kind, in order.
  std::vector<int> ports(PortAnswer kind) const;
};

// Judges one answer to the hello question: `expectedProof` is the proof (64 hex digits) for
// the port asked and the nonce sent; `now` our clock in Unix seconds, to tell a service whose
// clock differs from a program that answers "time wrong" to everything.
PortAnswer classifyHello(const Result<Answer>& answer, std::string_view expectedProof,
                         std::int64_t now);

// Asks each port in turn for the proof, each time with a fresh random nonce, and stops at the
// first that gives it. Fails only when no random nonce can be drawn.
[[nodiscard]] Result<ServiceSearch> searchService(const SignKey& key,
                                                  const Timeouts& timeouts = kProbeTimeouts);

// The port the search proved, or why there is none, as one line: the services that refused
// the key from `keyName` (naming their ports) win over a refused clock, which wins over other
// programs on the ports ("vlet is not running (another program answers on 31248)").
[[nodiscard]] Result<int> provenPort(const ServiceSearch& search, std::string_view keyName);

// "31248" or "31248, 32496".
std::string portList(const std::vector<int>& ports);

}  // namespace vlet::client
