// The routes when the process runs out of descriptors or meets a file that fails to read, which
// only POSIX hosts let a test bring about.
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

// A font file whose first bytes cannot be read is answered with the error form, never with a
// download of what could not be read. Reading this process's own memory from its start fails
// (nothing is mapped at address 0), though the file opens as a regular one.
TEST(Handlers, FileWhoseStartCannotBeReadIsAnError) {
  auto root =
      std::filesystem::temp_directory_path() / ("vlet-unreadable-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Fonts");
  const auto link = root / "Fonts" / "unreadable.ttf";
  std::filesystem::create_symlink("/proc/self/mem", link);
  ::setenv("windir", root.c_str(), 1);
  ::setenv("localappdata", root.c_str(), 1);

  http::Response response = routeAnswer(signedRequest("/font/file", "&fn=unreadable.ttf"));
  EXPECT_EQ(response.status, 500u);
  EXPECT_EQ(response.body, "read " + link.string() + ": read: Input/output error\n");
  EXPECT_FALSE(response.file.has_value());

  ::unsetenv("windir");
  ::unsetenv("localappdata");
  std::filesystem::remove_all(root);
}

// The requested name goes into the download's header; a ";" in it must not add a parameter
// that a browser would take for the file's name.
TEST(Handlers, FileNameCannotAddAParameterToTheDownloadHeader) {
  auto root =
      std::filesystem::temp_directory_path() / ("vlet-semicolon-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Fonts");
  std::ofstream(root / "Fonts" / "semi;filename=evil.exe.ttf") << "font";
  ::setenv("windir", root.c_str(), 1);
  ::setenv("localappdata", root.c_str(), 1);

  http::Response response =
      routeAnswer(signedRequest("/font/file", "&fn=semi%3Bfilename%3Devil.exe.ttf"));
  EXPECT_EQ(response.status, 200u);
  const std::string* disposition = response.find("Content-Disposition");
  EXPECT_EQ(disposition != nullptr ? *disposition : "(none)",
            "attachment; filename=\"semi;filename=evil.exe.ttf\"; "
            "filename*=UTF-8''semi%3Bfilename%3Devil.exe.ttf");

  ::unsetenv("windir");
  ::unsetenv("localappdata");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vlet
