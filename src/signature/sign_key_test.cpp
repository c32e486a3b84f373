#include "signature/sign_key.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace vlet {
namespace {

namespace fs = std::filesystem;

fs::path freshDirectory() {
  auto dir =
      fs::temp_directory_path() / ("vlet-signkey-" + std::to_string(::getpid()) + "-" +
                                   testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

constexpr const char* kHex = "000102030405060708090a0b0c0d0e0f";
const SignKey kKey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEST(SignKey, ParsesEnvironmentAndFile) {
  auto dir = freshDirectory();
  writeText(dir / "lf", std::string(kHex) + "\n");
  writeText(dir / "bare", kHex);
  writeText(dir / "upper", "000102030405060708090A0B0C0D0E0F");
  struct Case {
    const char* name;
    std::optional<std::string_view> env;
    std::string file;
  };
  const Case cases[] = {
      {"environment wins over the file", kHex, (dir / "missing").string()},
      {"file with final line feed", std::nullopt, (dir / "lf").string()},
      {"file without line feed", std::nullopt, (dir / "bare").string()},
      {"empty variable reads the file", "", (dir / "bare").string()},
      {"upper-case digits", std::nullopt, (dir / "upper").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto key = loadSignKey(c.env, c.file);
    ASSERT_TRUE(key) << key.error().text;
    EXPECT_EQ(*key, kKey);
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(SignKey, RefusesMalformedKeysWithoutShowingThem) {
  auto dir = freshDirectory();
  writeText(dir / "short", "0011");
  writeText(dir / "two-lines", std::string(kHex) + "\n\n");
  writeText(dir / "not-hex", "zz0102030405060708090a0b0c0d0e0f");
  writeText(dir / "huge", std::string(1 << 20, '0'));
  fs::create_symlink("/dev/zero", dir / "zero");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::optional<std::string_view> env;
    std::string file;
    std::string error;
  };
  const Case cases[] = {
      {"0011", "", "VLET_SIGN_KEY: expected 32 hexadecimal digits"},
      {"000102030405060708090a0b0c0d0e0g", "", "VLET_SIGN_KEY: expected 32 hexadecimal digits"},
      {std::nullopt, (dir / "short").string(),
       (dir / "short").string() + ": expected 32 hexadecimal digits"},
      {std::nullopt, (dir / "two-lines").string(),
       (dir / "two-lines").string() + ": expected 32 hexadecimal digits"},
      {std::nullopt, (dir / "not-hex").string(),
       (dir / "not-hex").string() + ": expected 32 hexadecimal digits"},
      // Not read to its end, nor waited on: a key file is a regular file of a few bytes.
      {std::nullopt, (dir / "huge").string(),
       "read " + (dir / "huge").string() + ": larger than 40 bytes"},
      {std::nullopt, (dir / "zero").string(),
       "open " + (dir / "zero").string() + ": not a regular file"},
      {std::nullopt, (dir / "fifo").string(),
       "open " + (dir / "fifo").string() + ": not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto key = loadSignKey(c.env, c.file);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().text, c.error);
  }
}

TEST(SignKey, CreatesMissingFileOnceWithOwnerOnlyAccess) {
  auto dir = freshDirectory();
  auto path = (dir / "vlet.key").string();
  auto first = loadSignKey(std::nullopt, path);
  ASSERT_TRUE(first) << first.error().text;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fs::file_size(path), 33u);  // 32 digits and a line feed
  auto second = loadSignKey(std::nullopt, path);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
}

// A disk that fills up while the new key is written must leave no key file behind, or every
// later start would refuse the partial key until someone deleted it by hand. A file size limit
// makes the write fail part way, as a full disk would.
TEST(SignKey, KeyFileThatCannotBeWrittenWholeIsNotLeftBehind) {
  auto dir = freshDirectory();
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
