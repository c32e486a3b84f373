// The hello route seen from a client: the service proves it holds the key for the port the
// question reached, so that a program on another port that relays the question gets a proof
// the client does not accept.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "http_client.h"
#include "port_holder.h"
#include "release/release.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

constexpr int kFirstPort = release::kServicePorts[0];
constexpr int kSecondPort = release::kServicePorts[1];
static_assert(kFirstPort == 31248 && kSecondPort == 32496,
              "the proofs below are for the ports 31248 and 32496: work them out for the new ones");

// HMAC-SHA256 under the test key of "vlet hello <port> e2e-nonce", worked out apart from
// the service (Python's hmac module).
constexpr const char* kProofOn31248 =
    "\"77ea6aeba543c0c3b05baf4efd258460e81ec777a857ee40ee4ae5919b1145bb\"";
constexpr const char* kProofOn32496 =
    "\"fc8c1bf73ca8acdf7d135b6df30009c4bc6565f2a57d6aec2a5d5d30d41dde05\"";

TEST(HelloE2E, ProofNamesThePortTheServiceListensOn) {
  struct Case {
    const char* name;
    bool firstPortTaken;
    int servicePort;
    const char* proof;
  };
  const Case cases[] = {
      {"first port", false, kFirstPort, kProofOn31248},
      {"first port held by another program", true, kSecondPort, kProofOn32496},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<PortHolder> holder;
    if (c.firstPortTaken) {
      holder.emplace(kFirstPort);
      ASSERT_TRUE(holder->held());
    }
    TempDir dir;
    ServiceProcess service(dir.path(), standardEnvironment(dir.path()));
    ASSERT_TRUE(service.waitUntilListening(c.servicePort)) << service.standardError();

    auto reply =
        request(c.servicePort, "GET", "/font/hello?" + signedQuery("/font/hello") + "&n=e2e-nonce");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    EXPECT_EQ(reply->body, c.proof);
    EXPECT_EQ(reply->header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(reply->header("Access-Control-Allow-Origin"), "*");
    service.stop();
  }
}

TEST(HelloE2E, QuestionsWithoutASignatureOrNonceUseTheErrorForm) {
  TempDir dir;
  ServiceProcess service(dir.path(), standardEnvironment(dir.path()));
  ASSERT_TRUE(service.waitUntilListening(kFirstPort)) << service.standardError();
  struct Case {
    std::string target, body;
  };
  const Case cases[] = {
      {"/font/hello?n=e2e-nonce", "time wrong\n"},
      {"/font/hello?" + signedQuery("/font/version") + "&n=e2e-nonce", "sign wrong\n"},
      {"/font/hello?" + signedQuery("/font/hello"), "nonce can not be empty\n"},
      {"/font/hello?" + signedQuery("/font/hello") + "&n=" + std::string(257, 'n'),
       "nonce longer than 256 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto reply = request(kFirstPort, "GET", c.target);
    ASSERT_TRUE(reply);
    expectErrorForm(*reply, c.body);
  }
}

}  // namespace
}  // namespace vlet::e2e
