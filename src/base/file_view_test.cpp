#include "base/file_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file.h"
#include "testing/temp_dir.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

TEST(ViewWholeFile, SeesExactlyTheFileOnBothSidesOfTheMapThreshold) {
  const testkit::TempDir temp("view");
  // A large file first, then smaller ones: the reused buffer must never leak old bytes.
  for (std::size_t size :
       {kMapThreshold + 5, kMapThreshold, kMapThreshold - 1, std::size_t{10}, std::size_t{0}}) {
    SCOPED_TRACE(size);
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 13 + size);
    const fs::path path = temp.write("font", text);
    std::string seen = "unset";
    auto viewed = viewWholeFile(path.string(), [&](std::span<const std::byte> bytes) {
      seen.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    });
    ASSERT_TRUE(viewed) << viewed.error().text;
    EXPECT_TRUE(seen == text);
  }
}

TEST(ViewWholeFile, MissingFileRunsNothing) {
  const testkit::TempDir temp("view-missing");
  const std::string path = (temp.path() / "nonexistent" / "x.ttf").string();
  bool ran = false;
  auto viewed = viewWholeFile(path, [&](auto) { ran = true; });
  ASSERT_FALSE(viewed);
  // Fails as opening does.
  EXPECT_EQ(viewed.error().text, File::openReadOnly(path).error().text);
  EXPECT_TRUE(viewed.error().text.starts_with("open " + path + ": ")) << viewed.error().text;
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vlet
