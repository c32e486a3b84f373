#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vlet::testkit {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, EachIsNewAndEmpty) {
  const TempDir first, second("other");
  ASSERT_FALSE(first.path().empty());
  EXPECT_NE(first.path(), second.path());
  EXPECT_TRUE(fs::is_empty(first.path()));
  EXPECT_EQ(second.path().filename().string().rfind("vlet-other-", 0), 0u);
  EXPECT_EQ(second.write("a.txt", std::string("x\0y", 3)), second.path() / "a.txt");
  std::ifstream in(second.path() / "a.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("x\0y", 3));
}

// What a test may leave behind when it fails half way: folders it took every permission
// from, read-only files, and links out of the folder, whose targets must stay as they were.
TEST(TempDir, RemovesWhatATestLeftLockedAndFollowsNoLink) {
  const TempDir outside("outside");
  const fs::path kept = outside.write("kept.txt", "kept");
  fs::permissions(kept, fs::perms::owner_read, fs::perm_options::replace);
  fs::path inside;
  {
    const TempDir dir;
    inside = dir.path();
    fs::create_directories(dir.path() / "locked" / "deeper");
    const fs::path readOnly = dir.write("locked/deeper/read-only.txt", "r");
    fs::permissions(readOnly, fs::perms::owner_read, fs::perm_options::replace);
    std::error_code linkError;
    fs::create_symlink(outside.path(), dir.path() / "link", linkError);
    fs::create_symlink(kept, dir.path() / "file-link", linkError);
    fs::permissions(dir.path() / "locked", fs::perms::none, fs::perm_options::replace);
  }
  EXPECT_FALSE(fs::exists(inside));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_EQ(fs::status(kept).permissions() & fs::perms::owner_write, fs::perms::none);
  fs::permissions(kept, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace vlet::testkit
