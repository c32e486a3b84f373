// The key file on POSIX hosts: special files refused, permission 0600, and no partial key left
// behind by a write that fails part way.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "signature/sign_key.h"
#include "testing/temp_dir.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

// Not waited on: a FIFO would hold the start for ever, a device never ends.
TEST(SignKey, RefusesSpecialFiles) {
  const testkit::TempDir temp("signkey");
  const fs::path& dir = temp.path();
  fs::create_symlink("/dev/zero", dir / "zero");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (std::string path : {(dir / "zero").string(), (dir / "fifo").string()}) {
    SCOPED_TRACE(path);
    auto key = loadSignKey(std::nullopt, path);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().text, "open " + path + ": not a regular file");
  }
}

TEST(SignKey, CreatesFileWithOwnerOnlyAccess) {
  const testkit::TempDir temp("signkey");
  const fs::path& dir = temp.path();
  auto path = (dir / "vlet.key").string();
  ASSERT_TRUE(loadSignKey(std::nullopt, path));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A disk that fills up while the new key is written must leave no key file behind, or every
// later start would refuse the partial key until someone deleted it by hand. A file size limit
// makes the write fail part way, as a full disk would.
TEST(SignKey, KeyFileThatCannotBeWrittenWholeIsNotLeftBehind) {
  const testkit::TempDir temp("signkey");
  const fs::path& dir = temp.path();
  auto path = (dir / "vlet.key").string();
  auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  small.rlim_cur = 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto key = loadSignKey(std::nullopt, path);
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, previousHandler);

  ASSERT_FALSE(key);
  EXPECT_TRUE(key.error().text.starts_with("write " + path + ": ")) << key.error().text;
  EXPECT_TRUE(fs::is_empty(dir));
  // The next start creates the key as if nothing had happened.
  EXPECT_TRUE(loadSignKey(std::nullopt, path));
}

}  // namespace
}  // namespace vlet
