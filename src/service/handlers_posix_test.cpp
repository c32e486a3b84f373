// The routes when the process runs out of descriptors, which only POSIX hosts let a test bring
// about.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "service/testing/route_answers.h"

namespace vlet {
namespace {

using testing_support::routeAnswer;
using testing_support::signedRequest;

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
      {"list", signedRequest("/font/list")},
      {"file", signedRequest("/font/file", "&fn=a.ttf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http::Response response;
    {
      DescriptorsExhausted exhausted;
      response = routeAnswer(c.request);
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
