#include "testing/temp_file.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vlet::testkit {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two files of one name live apart, each alone in its folder with exactly its bytes, and each
// goes with its folder, even one a test made read-only.
TEST(TempFile, HoldsItsBytesAloneAndGoesWithItsFolder) {
  const std::string bytes("a\0\xff\r\nz", 6);
  fs::path first, second;
  {
    const TempFile one("font.ttf", bytes), other("font.ttf", "");
    first = one.path();
    second = other.path();
    EXPECT_NE(first.parent_path(), second.parent_path());
    EXPECT_EQ(first.filename(), "font.ttf");
    EXPECT_EQ(one.utf8(), first.string());
    EXPECT_EQ(contentsOf(first), bytes);
    EXPECT_EQ(fs::file_size(second), 0u);
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(first.parent_path()))
      beside.push_back(entry.path());
    EXPECT_EQ(beside, std::vector<fs::path>{first});
    fs::permissions(first, fs::perms::owner_read, fs::perm_options::replace);
  }
  EXPECT_FALSE(fs::exists(first.parent_path()));
  EXPECT_FALSE(fs::exists(second.parent_path()));
}

// A file that cannot be written is a failure of the test, not an empty file to read later.
TEST(TempDir, WriteThatFailsFailsTheTest) {
  const TempDir dir;
  EXPECT_NONFATAL_FAILURE(dir.write("missing/a.txt", "x"), "cannot write");
}

}  // namespace
}  // namespace vlet::testkit
