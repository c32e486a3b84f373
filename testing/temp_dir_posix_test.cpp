#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace vlet::testkit {
namespace {

namespace fs = std::filesystem;

// In the "fast" style the child is a fork that works in the parent's folder, so the parent
// sees what the child's exit left of it. (Windows starts every death test's child afresh.)
TEST(TempDirDeathTest, ExitRemovingEndsWithItsStatusAndLeavesNothing) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const TempDir dir("exit");
  EXPECT_EXIT(
      {
        fs::create_directories(dir.path() / "locked");
        dir.write("locked/a.txt", "a");
        fs::permissions(dir.path() / "locked", fs::perms::none, fs::perm_options::replace);
        exitRemoving(dir.path(), 7);
      },
      testing::ExitedWithCode(7), "");
  EXPECT_FALSE(fs::exists(dir.path()));
}

}  // namespace
}  // namespace vlet::testkit
