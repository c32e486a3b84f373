// The routes' request frames, without a socket: the signature first, then the endpoint's own
// checks, and the headers of the success and error forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "service/routes.h"
#include "signature/testing/signed_query.h"

namespace vlet {
namespace {

constexpr std::int64_t kNow = 1'700'000'000;
const SignKey kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

SignContext fixedSigning() {
  return SignContext{kKey, [] { return kNow; }};
}

http::Request requestFor(const std::string& path, const std::string& extra = "") {
  return http::Request{"GET", path, testing_support::signedQuery(path, kKey, kNow) + extra};
}

// What the route of request.path answers, as the server would run it.
http::Response answer(const http::Request& request) {
  static const SignContext signing = fixedSigning();
  static const http::RouteTable routes = makeRoutes(signing);
  http::Response response;
  routes.find(request.path)->handler(response, request);
  return response;
}

std::vector<std::pair<std::string, std::string>> commonHeadersThen(std::string contentType) {
  return {{"Access-Control-Allow-Origin", "*"},
          {"Access-Control-Allow-Headers",
           "Content-Type,AccessToken,X-CSRF-Token, Authorization, Token"},
          {"Access-Control-Allow-Credentials", "true"},
          {"Access-Control-Allow-Methods", "GET, OPTIONS"},
          {"Content-Type", std::move(contentType)}};
}

TEST(Handlers, VersionIsAJsonStringWithTheCommonHeaders) {
  http::Response response = answer(requestFor("/font/version"));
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
       {"GET", "/font/version", testing_support::signedQuery("/font/list", kKey, kNow)},
       "sign wrong\n"},
      {"file signature checked before the name",
       {"GET", "/font/file", "fn=x.ttf&t=1"},
       "time wrong\n"},
      {"file without fn", requestFor("/font/file"), "file name can not be empty\n"},
      {"file with empty fn", requestFor("/font/file", "&fn="), "file name can not be empty\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http::Response response = answer(c.request);
    EXPECT_EQ(response.status, 500u);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.headers, (std::vector<std::pair<std::string, std::string>>{
                                    {"Content-Type", "text/plain; charset=utf-8"},
                                    {"X-Content-Type-Options", "nosniff"}}));
    EXPECT_FALSE(response.file.has_value());
  }
}

// Takes every free descriptor for as long as it lives, as a crowd of idle connections would.
class DescriptorsExhausted {
 public:
  DescriptorsExhausted() {
    for (int fd; (fd = ::dup(0)) >= 0;) held_.push_back(fd);
  }
  ~DescriptorsExhausted() {
    for (int fd : held_) ::close(fd);
  }
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

 private:
  std::vector<int> held_;
};

// A service that cannot open files must say so, not answer "no fonts" as a success.
TEST(Handlers, OutOfDescriptorsIsAnErrorNotAnEmptyFontSet) {
  auto root =
      std::filesystem::temp_directory_path() / ("vlet-handlers-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Fonts");
  std::ofstream(root / "Fonts" / "a.ttf") << "font";
  ::setenv("windir", root.c_str(), 1);
  ::setenv("localappdata", root.c_str(), 1);
  const std::string failure = "open " + (root / "Fonts").string() + ": Too many open files\n";
  struct Case {
    const char* name;
    http::Request request;
  };
  const Case cases[] = {
      {"list", requestFor("/font/list")},
      {"file", requestFor("/font/file", "&fn=a.ttf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http::Response response;
    {
      DescriptorsExhausted exhausted;
      response = answer(c.request);
    }
    EXPECT_EQ(response.status, 500u);
    EXPECT_EQ(response.body, failure);
  }
  ::unsetenv("windir");
  ::unsetenv("localappdata");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vlet
