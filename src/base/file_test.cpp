#include "base/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace vlet {
namespace {

namespace fs = std::filesystem;

TEST(ReadWholeFile, ReadsExactlyTheBytesOnDisk) {
  auto dir = fs::temp_directory_path() / ("vlet-file-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (std::size_t size : {0u, 1u, 4096u, 65537u, 1u << 20}) {
    SCOPED_TRACE(size);
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 31 + 7);
    auto path = dir / std::to_string(size);
    std::ofstream(path, std::ios::binary) << text;
    auto read = readWholeFile(path.string());
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_TRUE(*read == text);
  }
  // Something that is not a regular file with a size reads as what it yields.
  auto devNull = readWholeFile("/dev/null");
  ASSERT_TRUE(devNull);
  EXPECT_EQ(*devNull, "");
  auto missing = readWholeFile((dir / "missing").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text,
            "open " + (dir / "missing").string() + ": No such file or directory");
  auto directory = readWholeFile(dir.string());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().text, "read " + dir.string() + ": read: Is a directory");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vlet
