// The service spine seen from a client: the version endpoint, the signature failures, and
// what the route table answers outside the three routes.
#include <gtest/gtest.h>

#include "http_client.h"
#include "release/release.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

constexpr int kPort = release::kServicePorts[0];
// What /font/version answers: the release's version as a JSON string.
const std::string kVersionBody = "\"" + std::string(release::kVersion) + "\"";
const std::vector<std::pair<std::string, std::string>> kCommonThenJson = {
    {"Access-Control-Allow-Credentials", "true"},
    {"Access-Control-Allow-Headers", "Content-Type,AccessToken,X-CSRF-Token, Authorization, Token"},
    {"Access-Control-Allow-Methods", "GET, OPTIONS"},
    {"Access-Control-Allow-Origin", "*"},
    {"Content-Type", "application/json;charset=UTF-8"}};

class VersionE2E : public testing::Test {
 protected:
  void SetUp() override {
    service_.emplace(dir_.path(), standardEnvironment(dir_.path()));
    ASSERT_TRUE(service_->waitUntilListening(kPort)) << service_->standardError();
  }
  TempDir dir_;
  std::optional<ServiceProcess> service_;
};

// The handler's own headers, sorted by name as they reach the wire, before the server's.
std::vector<std::pair<std::string, std::string>> handlerHeaders(const Reply& reply) {
  std::vector<std::pair<std::string, std::string>> own;
  for (const auto& header : reply.headers)
    if (header.first != "Date" && header.first != "Content-Length" && header.first != "Connection")
      own.push_back(header);
  return own;
}

TEST_F(VersionE2E, SignedRequestsGetTheVersionWithEveryMethod) {
  for (std::string method : {"GET", "POST", "PUT", "OPTIONS"}) {
    SCOPED_TRACE(method);
    auto reply = request(kPort, method, "/font/version?" + signedQuery("/font/version"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    EXPECT_EQ(reply->body, kVersionBody);
    EXPECT_EQ(handlerHeaders(*reply), kCommonThenJson);
    EXPECT_EQ(reply->header("Content-Length"), "8");
    EXPECT_TRUE(reply->header("Date"));
  }
}

TEST_F(VersionE2E, HeadGetsTheHeadersWithoutBody) {
  auto reply = request(kPort, "HEAD", "/font/version?" + signedQuery("/font/version"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200u);
  EXPECT_EQ(handlerHeaders(*reply), kCommonThenJson);
  EXPECT_EQ(reply->body, "");
}

TEST_F(VersionE2E, SignatureFailuresUseTheErrorForm) {
  struct Case {
    std::string method, target, body;
  };
  const Case cases[] = {
      {"GET", "/font/version", "time wrong\n"},
      {"OPTIONS", "/font/version", "time wrong\n"},
      {"GET", "/font/version?t=1&r=x&s=y", "time wrong\n"},
      {"GET", "/font/version?" + signedQuery("/font/version", "k", -16), "time wrong\n"},
      {"GET", "/font/version?t=" + signedQuery("/font/version").substr(2, 10) + "&s=x",
       "rand wrong\n"},
      {"GET", "/font/version?" + signedQuery("/font/list"), "sign wrong\n"},
      {"GET", "/font/list?" + signedQuery("/font/version"), "sign wrong\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    auto reply = request(kPort, c.method, c.target);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500u);
    EXPECT_EQ(reply->body, c.body);
    EXPECT_EQ(handlerHeaders(*reply), (std::vector<std::pair<std::string, std::string>>{
                                          {"Content-Type", "text/plain; charset=utf-8"},
                                          {"X-Content-Type-Options", "nosniff"}}));
  }
}

TEST_F(VersionE2E, PathsOutsideTheRoutes) {
  std::string query = signedQuery("/font/version");
  struct Case {
    std::string target;
    unsigned status;
    std::optional<std::string> location;
  };
  const Case cases[] = {
      {"/font/versions?" + query, 404, std::nullopt},
      {"/font/version/?" + query, 404, std::nullopt},
      {"/font/faces?" + query, 404, std::nullopt},
      {"/font/face/?" + query, 404, std::nullopt},
      {"/debug/pprof/", 404, std::nullopt},
      {"/", 404, std::nullopt},
      {"/font//version?" + query, 301, "/font/version?" + query},
      {"/font/./version", 301, "/font/version"},
      {"/x/../font/version?a=b", 301, "/font/version?a=b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto reply = request(kPort, "GET", c.target);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->header("Location"), c.location);
    EXPECT_FALSE(reply->header("Access-Control-Allow-Origin"));
    if (c.status == 404) {
      EXPECT_EQ(reply->body, "404 page not found\n");
      EXPECT_EQ(reply->header("Content-Type"), "text/plain; charset=utf-8");
      EXPECT_EQ(reply->header("X-Content-Type-Options"), "nosniff");
    }
  }
}

TEST_F(VersionE2E, PercentEncodedPathIsDecodedBeforeRoutingAndSigning) {
  auto reply = request(kPort, "GET", "/font/%76ersion?" + signedQuery("/font/version"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200u);
  auto bad = request(kPort, "GET", "/font/%zzversion");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400u);
}

TEST_F(VersionE2E, KeepAliveAnswersPipelinedRequestsInOrder) {
  std::string one =
      "GET /font/version?" + signedQuery("/font/version") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  std::string two = "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  auto reply = sendRaw(kPort, one + two);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200u);
  EXPECT_NE(reply->raw.find(kVersionBody + "HTTP/1.1 404"), std::string::npos) << reply->raw;
}

}  // namespace
}  // namespace vlet::e2e
