#include "client/service_finder.h"

#include <gtest/gtest.h>

#include <string>

#include "release/release.h"

namespace vlet::client {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr const char* kDateAtNow = "Tue, 14 Nov 2023 22:13:20 GMT";
const std::string kProof(64, 'a');

// Every port the service may listen on, as "31248, 32496, ...".
std::string everyServicePort() {
  std::string list;
  for (int port : release::kServicePorts) list += (list.empty() ? "" : ", ") + std::to_string(port);
  return list;
}

// Only the proof for the port asked counts: a program that imitates the service's refusals,
// or relays the question to the service on another port, is another program.
TEST(ClassifyHello, OnlyTheProofForThisPortIsTheService) {
  struct Case {
    std::string name;
    Result<Answer> answer;
    PortAnswer kind;
  };
  const Case cases[] = {
      {"proof", Answer{200, "\"" + kProof + "\"", kDateAtNow}, PortAnswer::kProven},
      {"proof for another port", Answer{200, "\"" + std::string(64, 'b') + "\"", kDateAtNow},
       PortAnswer::kOther},
      {"proof without quotes", Answer{200, kProof, kDateAtNow}, PortAnswer::kOther},
      {"a version", Answer{200, "\"" + std::string(release::kVersion) + "\"", kDateAtNow}, PortAnswer::kOther},
      {"key refused", Answer{500, "sign wrong\n", kDateAtNow}, PortAnswer::kKeyRefused},
      {"time refused, clocks an hour apart",
       Answer{500, "time wrong\n", "Tue, 14 Nov 2023 23:13:20 GMT"}, PortAnswer::kTimeRefused},
      // Whatever answers "time wrong" to everything is not a service whose clock differs.
      {"time refused, clocks agree", Answer{500, "time wrong\n", kDateAtNow}, PortAnswer::kOther},
      {"time refused, no date", Answer{500, "time wrong\n", ""}, PortAnswer::kOther},
      {"an older service without the route", Answer{404, "404 page not found\n", kDateAtNow},
       PortAnswer::kOther},
      {"no answer", fail("connect 127.0.0.1:31248: Connection refused"), PortAnswer::kSilent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(classifyHello(c.answer, kProof, kNow), c.kind);
  }
  EXPECT_EQ(classifyHello(Answer{200, "\"\"", kDateAtNow}, "", kNow), PortAnswer::kOther);
}

TEST(ProvenPort, TheFirstProvenPortOrWhyThereIsNone) {
  const auto probe = [](int port, PortAnswer kind) { return PortProbe{port, kind, Answer{}}; };
  struct Case {
    std::string name;
    std::vector<PortProbe> probes;
    Result<int> port;
  };
  const Case cases[] = {
      {"proven after a refusal",
       {probe(31248, PortAnswer::kKeyRefused), probe(32496, PortAnswer::kProven)},
       32496},
      {"every service refuses the key",
       {probe(31248, PortAnswer::kKeyRefused), probe(32496, PortAnswer::kOther),
        probe(34992, PortAnswer::kKeyRefused)},
       fail("the services on ports 31248, 34992 refused the key from KEY (sign wrong); "
            "'vlet-client status' tells more")},
      {"one service refuses the key",
       {probe(31248, PortAnswer::kOther), probe(32496, PortAnswer::kKeyRefused)},
       fail("the service on port 32496 refused the key from KEY (sign wrong); 'vlet-client "
            "status' tells more")},
      {"clock refused",
       {probe(31248, PortAnswer::kOther), probe(32496, PortAnswer::kTimeRefused)},
       fail("the service on port 32496 refused our time, so the clocks differ (time wrong); "
            "'vlet-client status' tells by how much")},
      {"an impostor alone",
       {probe(31248, PortAnswer::kOther), probe(32496, PortAnswer::kSilent)},
       fail("vlet is not running (another program answers on 31248)")},
      {"nothing",
       {probe(31248, PortAnswer::kSilent)},
       fail("vlet is not running (no answer as vlet on ports " + everyServicePort() + ")")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto port = provenPort(ServiceSearch{c.probes}, "KEY");
    ASSERT_EQ(port.has_value(), c.port.has_value());
    if (port)
      EXPECT_EQ(*port, *c.port);
    else
      EXPECT_EQ(port.error().text, c.port.error().text);
  }
}

}  // namespace
}  // namespace vlet::client
