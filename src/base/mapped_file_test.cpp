#include "base/mapped_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/file.h"
#include "testing/temp_dir.h"
#include "testing/temp_file.h"

namespace vlet {
namespace {

TEST(MappedFile, MapsTheWholeFile) {
  std::string text(100000, 'a');
  text[99999] = 'z';
  const testkit::TempFile file("mapped-whole", text);
  auto mapped = MappedFile::open(file.path().string());
  ASSERT_TRUE(mapped) << mapped.error().text;
  ASSERT_EQ(mapped->bytes().size(), text.size());
  EXPECT_EQ(static_cast<char>(mapped->bytes()[99999]), 'z');
}

TEST(MappedFile, EmptyAndMissingFiles) {
  const testkit::TempFile empty("mapped-empty", "");
  auto mapped = MappedFile::open(empty.path().string());
  ASSERT_TRUE(mapped);
  EXPECT_TRUE(mapped->bytes().empty());

  const testkit::TempDir temp("mapped-missing");
  auto missingPath = (temp.path() / "nonexistent").string() + "/x.ttf";
  auto missing = MappedFile::open(missingPath);
  ASSERT_FALSE(missing);
  // Fails as opening does.
  EXPECT_EQ(missing.error().text, File::openReadOnly(missingPath).error().text);
  EXPECT_TRUE(missing.error().text.starts_with("open " + missingPath + ": "));
}

}  // namespace
}  // namespace vlet
