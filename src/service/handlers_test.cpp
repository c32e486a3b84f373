// The routes' request frames, without a socket: the signature first, then the endpoint's own
// checks, and the headers of the success and error forms.
#include <gtest/gtest.h>

#include <vector>

#include "service/testing/route_answers.h"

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
  EXPECT_EQ(response.body, "\"v1.0.2\"");
  EXPECT_EQ(response.headers, commonHeadersThen("application/json;charset=UTF-8"));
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
