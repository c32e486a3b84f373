#include "base/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/file.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  return fs::temp_directory_path() / ("vlet-mapped-" + std::to_string(::getpid()) + "-" + name);
}

TEST(MappedFile, MapsTheWholeFile) {
  auto path = scratch("whole");
  std::string text(100000, 'a');
  text[99999] = 'z';
  std::ofstream(path, std::ios::binary) << text;
  auto mapped = MappedFile::open(path.string());
  ASSERT_TRUE(mapped) << mapped.error().text;
  ASSERT_EQ(mapped->bytes().size(), text.size());
  EXPECT_EQ(static_cast<char>(mapped->bytes()[99999]), 'z');
  fs::remove(path);
}

TEST(MappedFile, EmptyAndMissingFiles) {
  auto empty = scratch("empty");
  std::ofstream(empty).close();
  auto mapped = MappedFile::open(empty.string());
  ASSERT_TRUE(mapped);
  EXPECT_TRUE(mapped->bytes().empty());
  fs::remove(empty);

  auto missingPath = scratch("nonexistent").string() + "/x.ttf";
  auto missing = MappedFile::open(missingPath);
  ASSERT_FALSE(missing);
  // Fails as opening does.
  EXPECT_EQ(missing.error().text, File::openReadOnly(missingPath).error().text);
  EXPECT_TRUE(missing.error().text.starts_with("open " + missingPath + ": "));
}

}  // namespace
}  // namespace vlet
