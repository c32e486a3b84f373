// Start-up with what only POSIX hosts let a test put in place: links, FIFOs and devices where
// the lock and the key belong.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "http_client.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;
constexpr int kPort = 31248;

// Only a live instance makes "An instance already exists" and status 0; a lock that cannot
// be taken for any other reason is a failure to start, named on standard error.
TEST(StartupE2E, LockThatCannotBeTakenForAnotherReasonIsAFailure) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> prepare;
    std::string error;
  };
  const Case cases[] = {
      {"a directory in its place",
       [](const fs::path& dir) { fs::create_directory(dir / "vlet.lock"); },
       "vlet: cannot take the instance lock: remove vlet.lock: Is a directory\n"},
      {"a link in its place",
       [](const fs::path& dir) { fs::create_symlink(dir / "elsewhere", dir / "vlet.lock"); },
       "vlet: cannot take the instance lock: lock vlet.lock: Too many levels of symbolic links\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir.path());
    ServiceProcess service(dir.path(), standardEnvironment(dir.path()));
    EXPECT_EQ(service.waitForExit(), 1);
    EXPECT_EQ(service.standardOutput(), "");
    EXPECT_EQ(service.standardError(), c.error);
    EXPECT_FALSE(versionAnswers(kPort));
  }
}

// A key file that is no regular file must not hold the start for ever (a FIFO waits for a
// writer, /dev/zero never ends): it is a malformed key like any other. (A directory is tested
// on every host.)
TEST(StartupE2E, KeyFileThatIsNoFileRefusesToStart) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& key) { ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& key) { fs::create_symlink("/dev/zero", key); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir.path() / "vlet.key");
    auto env = standardEnvironment(dir.path());
    env.erase("VLET_SIGN_KEY");
    ServiceProcess service(dir.path(), env);
    EXPECT_EQ(service.waitForExit(), 2);
    EXPECT_EQ(service.standardError(), "vlet: open vlet.key: not a regular file\n");
    EXPECT_FALSE(versionAnswers(kPort));
  }
}

}  // namespace
}  // namespace vlet::e2e
