#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testing/owner_only.h"
#include "testing/temp_dir.h"

namespace vlet::testkit {
namespace {

// Only 0600 is its owner's alone: less for the owner is no key file the service can keep, and
// any bit for others lets them in.
TEST(IsOwnerOnly, OnlyReadAndWriteForTheOwner) {
  struct Case {
    mode_t mode;
    std::string failure;  // after the path; empty: it is the owner's alone
  };
  const Case cases[] = {
      {0600, ""},
      {0644, " has mode 0644"},
      {0640, " has mode 0640"},
      {0700, " has mode 0700"},
      {0400, " has mode 0400"},
  };
  const TempDir dir("owner-only");
  const std::string path = dir.write("key", "k").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    const ::testing::AssertionResult result = isOwnerOnly(path);
    EXPECT_EQ(static_cast<bool>(result), c.failure.empty());
    if (!c.failure.empty()) {
      EXPECT_EQ(result.message(), path + c.failure);
    }
  }
  const std::string missing = (dir.path() / "missing").string();
  EXPECT_EQ(isOwnerOnly(missing).message(), "cannot stat " + missing);
}

}  // namespace
}  // namespace vlet::testkit
