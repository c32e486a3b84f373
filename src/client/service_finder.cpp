#include "client/service_finder.h"

#include <array>

#include "client/diagnosis.h"
#include "client/signed_url.h"
#include "release/release.h"
#include "signature/crypto.h"
#include "signature/hello_proof.h"
#include "signature/signature.h"

namespace vlet::client {
namespace {

Result<std::string> freshNonce() {
  std::array<unsigned char, 16> bytes{};
  if (auto filled = fillSecureRandom(bytes); !filled) return propagate(filled);
  return toLowerHex(bytes);
}

// Whether the answer's Date lies further from `now` than the service's window: only then does
// "time wrong" say that the clocks differ.
bool clocksDiffer(const Answer& answer, std::int64_t now) {
  auto date = parseHttpDate(answer.date);
  if (!date) return false;
  const std::int64_t offset = *date - now;
  return offset > kSignWindowSeconds || offset < -kSignWindowSeconds;
}

Result<PortProbe> probe(int port, const SignKey& key, const Timeouts& timeouts) {
  auto nonce = freshNonce();
  if (!nonce) return propagate(nonce);
  auto random = freshRandomText();
  if (!random) return propagate(random);
  const std::int64_t now = unixNow();
  auto target = signedTarget("/font/hello", {{"n", *nonce}}, key, now, *random);
  if (!target) return propagate(target);
  Result<Answer> answer = fetch(port, *target, timeouts);
  PortProbe result{
      port,
      classifyHello(answer, computeHelloProof(static_cast<std::uint16_t>(port), *nonce, key), now),
      std::nullopt};
  if (answer) result.answer = std::move(*answer);
  return result;
}

}  // namespace

std::string_view errorText(const Answer& answer) {
  std::string_view text = answer.body;
  while (text.ends_with('\n') || text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

const PortProbe* ServiceSearch::first(PortAnswer kind) const {
  for (const auto& probe : probes)
    if (probe.kind == kind) return &probe;
  return nullptr;
}

std::vector<int> ServiceSearch::ports(PortAnswer kind) const {
  std::vector<int> found;
  for (const auto& probe : probes)
    if (probe.kind == kind) found.push_back(probe.port);
  return found;
}

PortAnswer classifyHello(const Result<Answer>& answer, std::string_view expectedProof,
                         std::int64_t now) {
  if (!answer) return PortAnswer::kSilent;
  // An empty proof (no digest could be computed) must not match an empty string answer.
  if (answer->status == 200 && !expectedProof.empty() &&
      answer->body == "\"" + std::string(expectedProof) + "\"")
    return PortAnswer::kProven;
  if (answer->status != 500) return PortAnswer::kOther;
  const std::string_view text = errorText(*answer);
  if (text == "sign wrong") return PortAnswer::kKeyRefused;
  if (text == "time wrong" && clocksDiffer(*answer, now)) return PortAnswer::kTimeRefused;
  return PortAnswer::kOther;
}

Result<ServiceSearch> searchService(const SignKey& key, const Timeouts& timeouts) {
  ServiceSearch search;
  for (int port : release::kServicePorts) {
    auto probed = probe(port, key, timeouts);
    if (!probed) return propagate(probed);
    search.probes.push_back(std::move(*probed));
    if (search.probes.back().kind == PortAnswer::kProven) break;
  }
  return search;
}

std::string portList(const std::vector<int>& ports) {
  std::string list;
  for (int port : ports) list += (list.empty() ? "" : ", ") + std::to_string(port);
  return list;
}

Result<int> provenPort(const ServiceSearch& search, std::string_view keyName) {
  if (const PortProbe* proven = search.first(PortAnswer::kProven)) return proven->port;
  if (auto refused = search.ports(PortAnswer::kKeyRefused); !refused.empty()) {
    const bool one = refused.size() == 1;
    return fail(std::string(one ? "the service on port " : "the services on ports ") +
                portList(refused) + " refused" + " the key from " + std::string(keyName) +
                " (sign wrong); 'vlet-client status' tells more");
  }
  if (const PortProbe* time = search.first(PortAnswer::kTimeRefused))
    return fail("the service on port " + std::to_string(time->port) +
                " refused our time, so the clocks differ (time wrong); 'vlet-client status' "
                "tells by how much");
  if (auto others = search.ports(PortAnswer::kOther); !others.empty())
    return fail("vlet is not running (another program answers on " + portList(others) + ")");
  std::vector<int> all(release::kServicePorts.begin(), release::kServicePorts.end());
  return fail("vlet is not running (no answer as vlet on ports " + portList(all) + ")");
}

}  // namespace vlet::client
