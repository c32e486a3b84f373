// The key file on Windows: devices refused, and an access list of the owner alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "signature/sign_key.h"
#include "testing/owner_only.h"
#include "testing/temp_dir.h"

namespace vlet {
namespace {

// A device is no file to read a key from, nor to write a new one to (which would lose it). The
// C runtime that tells a missing key file from one that is there sees no device, so the key
// file is refused where a new one would be made.
TEST(SignKey, RefusesDevices) {
  const testkit::TempDir temp("signkey");
  const std::filesystem::path& dir = temp.path();
  for (std::string path : {std::string("NUL"), (dir / "nul.key").string()}) {
    SCOPED_TRACE(path);
    auto key = loadSignKey(std::nullopt, path);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().text, "create " + path + ": not a regular file");
  }
}

TEST(SignKey, CreatesFileWithOwnerOnlyAccess) {
  const testkit::TempDir temp("signkey");
  const std::filesystem::path& dir = temp.path();
  auto path = (dir / "vlet.key").string();
  ASSERT_TRUE(loadSignKey(std::nullopt, path));
  EXPECT_TRUE(testkit::isOwnerOnly(path));
}

}  // namespace
}  // namespace vlet
