#include "signature/sign_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

// Binary: on Windows a text stream would write each line feed as CR LF.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

constexpr const char* kHex = "000102030405060708090a0b0c0d0e0f";
const SignKey kKey = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEST(SignKey, ParsesEnvironmentAndFile) {
  const testkit::TempDir temp("signkey");
  const fs::path& dir = temp.path();
  writeText(dir / "lf", std::string(kHex) + "\n");
  writeText(dir / "bare", kHex);
  writeText(dir / "crlf", std::string(kHex) + "\r\n");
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
      {"file ending in CR LF, as a Windows editor writes it", std::nullopt,
       (dir / "crlf").string()},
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
  const testkit::TempDir temp("signkey");
  const fs::path& dir = temp.path();
  writeText(dir / "short", "0011");
  writeText(dir / "two-lines", std::string(kHex) + "\n\n");
  writeText(dir / "two-crlf", std::string(kHex) + "\r\n\r\n");
  writeText(dir / "cr-only", std::string(kHex) + "\r");
  writeText(dir / "not-hex", "zz0102030405060708090a0b0c0d0e0f");
  writeText(dir / "huge", std::string(1 << 20, '0'));
  fs::create_directory(dir / "folder");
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
      {std::nullopt, (dir / "two-crlf").string(),
       (dir / "two-crlf").string() + ": expected 32 hexadecimal digits"},
      {std::nullopt, (dir / "cr-only").string(),
       (dir / "cr-only").string() + ": expected 32 hexadecimal digits"},
      {std::nullopt, (dir / "not-hex").string(),
       (dir / "not-hex").string() + ": expected 32 hexadecimal digits"},
      // Not read to its end, nor waited on: a key file is a regular file of a few bytes.
      {std::nullopt, (dir / "huge").string(),
       "read " + (dir / "huge").string() + ": larger than 40 bytes"},
      {std::nullopt, (dir / "folder").string(),
       "open " + (dir / "folder").string() + ": not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto key = loadSignKey(c.env, c.file);
    ASSERT_FALSE(key);
    EXPECT_EQ(key.error().text, c.error);
  }
}

TEST(SignKey, CreatesMissingFileOnce) {
  const testkit::TempDir temp("signkey");
  const fs::path& dir = temp.path();
  auto path = (dir / "vlet.key").string();
  auto first = loadSignKey(std::nullopt, path);
  ASSERT_TRUE(first) << first.error().text;
  EXPECT_EQ(fs::file_size(path), 33u);  // 32 digits and a line feed
  auto second = loadSignKey(std::nullopt, path);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
  // Drawn from the random source, not made up.
  EXPECT_NE(*first, SignKey{});
  fs::remove(path);
  auto other = loadSignKey(std::nullopt, path);
  ASSERT_TRUE(other);
  EXPECT_NE(*other, *first);
}

}  // namespace
}  // namespace vlet
