#include "service/signkey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
const lib::SignKey kKey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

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

}  // namespace
}  // namespace vlet
