// Start-up with a key file whose permissions the test sets, as POSIX hosts let it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "http_client.h"
#include "release/release.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;
constexpr int kPort = release::kServicePorts[0];
constexpr const char* kWarning =
    "vlet: vlet.key can be read by other users, who could sign requests with it; make it "
    "readable by its owner alone\n";

// Whoever can read the key can sign requests. The service still starts with such a key file,
// but says so before it says where it serves.
TEST(StartupPosixE2E, KeyFileOthersMayReadIsNamedButUsed) {
  struct Case {
    fs::perms permissions;
    bool warned;
  };
  const Case cases[] = {
      {fs::perms::owner_read | fs::perms::owner_write, false},
      {fs::perms::owner_read, false},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, true},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read, true},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
           fs::perms::others_read,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.permissions));
    TempDir dir;
    const auto keyFile = dir.path() / "vlet.key";
    std::ofstream(keyFile, std::ios::binary) << kTestKeyHex << "\n";
    fs::permissions(keyFile, c.permissions);
    auto env = standardEnvironment(dir.path());
    env.erase("VLET_SIGN_KEY");
    ServiceProcess service(dir.path(), env);
    ASSERT_TRUE(service.waitUntilListening(kPort)) << service.standardError();
    EXPECT_TRUE(versionAnswers(kPort));
    service.stop();
    EXPECT_EQ(service.standardError().starts_with(kWarning), c.warned) << service.standardError();
    EXPECT_NE(service.standardError().find("vlet " + std::string(release::kVersion) + " serving on"), std::string::npos);
  }
}

}  // namespace
}  // namespace vlet::e2e
