// The font file endpoint and what only POSIX hosts let a test put where fonts are looked up:
// FIFOs, devices and links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "fixtures.h"
#include "http_client.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;
class FilePosixE2E : public FontScenario {
 protected:
  void SetUp() override {
    installFont(system(), "sans-regular.ttf");
    start();
  }
};

// What is not a regular file is never served: a FIFO would pin a worker waiting for a writer,
// a device never ends, and a directory announced a length it never sent.
TEST_F(FilePosixE2E, SpecialFilesAreRefusedWithTheErrorForm) {
  ASSERT_EQ(::mkfifo((system() / "pipe.ttf").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", system() / "zero.ttf");
  fs::create_directory(dir_.path() / "elsewhere");
  fs::create_symlink(dir_.path() / "elsewhere", system() / "dirlink.ttf");
  struct Case {
    std::string fn, path;
  };
  const Case cases[] = {
      {"pipe.ttf", (system() / "pipe.ttf").string()},
      {(system() / "pipe.ttf").string(), (system() / "pipe.ttf").string()},
      {"zero.ttf", (system() / "zero.ttf").string()},
      {"dirlink.ttf", (system() / "dirlink.ttf").string()},
  };
  // More requests than the service has workers: none of them may stay stuck.
  for (int round = 0; round < 3; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.fn);
      auto reply = request(kPort, "GET", fileTarget(c.fn));
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->status, 500u);
      EXPECT_EQ(reply->body, "open " + c.path + ": not a regular file\n");
      EXPECT_FALSE(reply->header("Content-Length").has_value() &&
                   reply->header("Content-Length") != std::to_string(reply->body.size()));
    }
  }
  auto good = request(kPort, "GET", fileTarget("sans-regular.ttf"));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, 200u);
}

// A full path is served only as the listing would list it: not through a link to a directory
// elsewhere, and never by climbing out through such a link with "..".
TEST_F(FilePosixE2E, FullPathDoesNotLeaveTheFontDirectoriesThroughLinks) {
  fs::path elsewhere = dir_.path() / "elsewhere";
  fs::create_directories(elsewhere / "deep");
  std::ofstream(elsewhere / "secret.ttf") << "secret";
  std::ofstream(elsewhere / "sans-regular.ttf") << "not the installed one";
  fs::create_symlink(elsewhere, system() / "dlink");
  fs::create_symlink(elsewhere / "deep", system() / "up");
  struct Case {
    std::string fn;
    unsigned status;
    std::string body;
  };
  const Case cases[] = {
      {(system() / "dlink/secret.ttf").string(), 500,
       "cannot find font 'secret.ttf' in user or system directories\n"},
      {(system() / "up/../sans-regular.ttf").string(), 200,
       fileBytes(system() / "sans-regular.ttf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fn);
    auto reply = request(kPort, "GET", fileTarget(c.fn));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->body, c.body);
  }
}

}  // namespace
}  // namespace vlet::e2e
