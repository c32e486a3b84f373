// The routes' request frames, without a socket: the signature first, then the endpoint's own
// checks, and the headers of the success and error forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "release/release.h"
#include "service/testing/route_answers.h"
#include "signature/signature_digest.h"

namespace vlet {
namespace {

using testing_support::routeAnswer;
using testing_support::signedRequest;

std::vector<std::pair<std::string, std::string>> commonHeadersThen(std::string contentType) {
  return {{"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Allow-Headers",
           "Content-Type,AccessToken,X-CSRF-Token, Authorization, Token"},
          {"Access-Control-Allow-Credentials", "true"},
          {"Access-Control-Allow-Methods", "GET, OPTIONS"},
          {"Content-Type", std::move(contentType)}};
}

TEST(Handlers, VersionIsAJsonStringWithTheCommonHeaders) {
  http::Response response = routeAnswer(signedRequest("/font/version"));
  EXPECT_EQ(response.status, 200u);
  EXPECT_EQ(response.body, "\"" + std::string(release::kVersion) + "\"");
  EXPECT_EQ(response.headers, commonHeadersThen("application/json;charset=UTF-8"));
}

http::Request arrivedOn(http::Request request, std::uint16_t port) {
  request.localPort = port;
  return request;
}

// The proof names the port the request arrived on: a program on another port that passes
// the question on to the service gets the service's port's proof back, not its own.
TEST(Handlers, HelloProvesTheKeyForThePortItArrivedOn) {
  struct Case {
    const char* name;
    std::uint16_t port;
    std::string query;  // after the signature's parameters
    std::string provedText;
  };
  const std::string longest(256, 'n');
  const Case cases[] = {
      {"first port", 31248, "&n=0123abcd", "vlet hello 31248 0123abcd"},
      {"second port", 32496, "&n=0123abcd", "vlet hello 32496 0123abcd"},
      {"decoded nonce", 31248, "&n=a%20b+c", "vlet hello 31248 a b c"},
      {"longest nonce", 49968, "&n=" + longest, "vlet hello 49968 " + longest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http::Response response = routeAnswer(arrivedOn(signedRequest("/font/hello", c.query), c.port));
    EXPECT_EQ(response.status, 200u);
    EXPECT_EQ(response.body,
              "\"" + computeSignature(c.provedText, testing_support::kFixedKey) + "\"");
    EXPECT_EQ(response.headers, commonHeadersThen("application/json;charset=UTF-8"));
  }
}

TEST(Handlers, FailuresUseTheErrorFormOnly) {
  struct Case {
    const char* name;
    http::Request request;
    std::string body;
  };
  const Case cases[] = {
      {"version unsigned", {"GET", "/font/version", ""}, "time wrong\n"},
      {"list unsigned", {"OPTIONS", "/font/list", ""}, "time wrong\n"},
      {"signed for another path",
       {"GET", "/font/version",
        testing_support::signedQuery("/font/list", testing_support::kFixedKey,
                                     testing_support::kFixedNow)},
       "sign wrong\n"},
      {"file signature checked before the name",
       {"GET", "/font/file", "fn=x.ttf&t=1"},
       "time wrong\n"},
      {"file without fn", signedRequest("/font/file"), "file name can not be empty\n"},
      {"file with empty fn", signedRequest("/font/file", "&fn="), "file name can not be empty\n"},
      {"face signature checked before the name",
       {"GET", "/font/face", "ps=Any-Regular&t=1"},
       "time wrong\n"},
      {"face signed for the file route",
       {"GET", "/font/face",
        "ps=Any-Regular&" + testing_support::signedQuery("/font/file", testing_support::kFixedKey,
                                                         testing_support::kFixedNow)},
       "sign wrong\n"},
      {"face without ps", signedRequest("/font/face"), "face name can not be empty\n"},
      {"details signature checked before the name",
       {"GET", "/font/details", "ps=Any-Regular&t=1"},
       "time wrong\n"},
      {"details signed for the face route",
       {"GET", "/font/details",
        "ps=Any-Regular&" + testing_support::signedQuery("/font/face", testing_support::kFixedKey,
                                                         testing_support::kFixedNow)},
       "sign wrong\n"},
      {"details without ps", signedRequest("/font/details", "&fn=x.ttf"),
       "face name can not be empty\n"},
      {"hello unsigned", {"GET", "/font/hello", "n=abc"}, "time wrong\n"},
      {"hello signed for the version route",
       {"GET", "/font/hello",
        "n=abc&" + testing_support::signedQuery("/font/version", testing_support::kFixedKey,
                                                testing_support::kFixedNow)},
       "sign wrong\n"},
      {"hello without n", signedRequest("/font/hello"), "nonce can not be empty\n"},
      {"hello with empty n", signedRequest("/font/hello", "&n="), "nonce can not be empty\n"},
      {"hello with too long n", signedRequest("/font/hello", "&n=" + std::string(257, 'n')),
       "nonce longer than 256 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http::Response response = routeAnswer(c.request);
    EXPECT_EQ(response.status, 500u);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.headers, (std::vector<std::pair<std::string, std::string>>{
                                    {"Content-Type", "text/plain; charset=utf-8"},
                                    {"X-Content-Type-Options", "nosniff"}}));
    EXPECT_FALSE(response.file.has_value());
  }
}

}  // namespace
}  // namespace vlet
