#include "base/file_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/file.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

TEST(ViewWholeFile, SeesExactlyTheFileOnBothSidesOfTheMapThreshold) {
  auto dir = fs::temp_directory_path() / ("vlet-view-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A large file first, then smaller ones: the reused buffer must never leak old bytes.
  for (std::size_t size :
       {kMapThreshold + 5, kMapThreshold, kMapThreshold - 1, std::size_t{10}, std::size_t{0}}) {
    SCOPED_TRACE(size);
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 13 + size);
    auto path = dir / "font";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    std::string seen = "unset";
    auto viewed = viewWholeFile(path.string(), [&](std::span<const std::byte> bytes) {
      seen.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    });
    ASSERT_TRUE(viewed) << viewed.error().text;
    EXPECT_TRUE(seen == text);
  }
  fs::remove_all(dir);
}

TEST(ViewWholeFile, MissingFileRunsNothing) {
  auto path = (fs::temp_directory_path() / "vlet-view-nonexistent" / "x.ttf").string();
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
