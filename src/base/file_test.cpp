#include "base/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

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
  // Fails as opening does.
  auto missing = readWholeFile((dir / "missing").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, File::openReadOnly((dir / "missing").string()).error().text);
  EXPECT_TRUE(missing.error().text.starts_with("open " + (dir / "missing").string() + ": "));
  auto directory = readWholeFile(dir.string());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().text, "open " + dir.string() + ": not a regular file");
  fs::remove_all(dir);
}

// A positioned read gives the bytes at its offset, whatever was read before, fewer only where
// the file ends.
TEST(ReadAt, ReadsAtItsOffsetUpToTheEnd) {
  auto dir = fs::temp_directory_path() / ("vlet-read-at-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string text(70000, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 31 + 7);
  auto path = (dir / "bytes").string();
  std::ofstream(path, std::ios::binary) << text;
  auto file = File::openReadOnly(path);
  ASSERT_TRUE(file) << file.error().text;

  struct Case {
    std::uint64_t offset;
    std::size_t wanted;
    std::size_t expected;
  };
  const Case cases[] = {{0, 12, 12},   {65536, 4000, 4000}, {69990, 100, 10},
                        {70000, 5, 0}, {1u << 31, 5, 0},    {0, 70000, 70000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    std::vector<std::byte> buffer(c.wanted);
    auto got = file->readAt(c.offset, buffer);
    ASSERT_TRUE(got) << got.error().text;
    ASSERT_EQ(*got, c.expected);
    EXPECT_EQ(
        0, std::memcmp(buffer.data(), text.data() + std::min<std::uint64_t>(c.offset, text.size()),
                       c.expected));
  }
  file->close();
  fs::remove_all(dir);
}

TEST(ReadWholeFile, StopsAtItsLimit) {
  auto dir = fs::temp_directory_path() / ("vlet-file-limit-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    std::size_t size;
    bool fits;
  };
  for (const Case c : {Case{0, true}, Case{40, true}, Case{41, false}, Case{200000, false}}) {
    SCOPED_TRACE(c.size);
    auto path = dir / "key";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(c.size, 'k');
    auto read = readWholeFile(path.string(), 40);
    ASSERT_EQ(read.has_value(), c.fits);
    if (c.fits) {
      EXPECT_EQ(read->size(), c.size);
    } else {
      EXPECT_EQ(read.error().text, "read " + path.string() + ": larger than 40 bytes");
    }
  }
  fs::remove_all(dir);
}

TEST(CreateCompleteFile, NameIsEitherAbsentOrComplete) {
  auto dir = fs::temp_directory_path() / ("vlet-file-create-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string text = "0123456789abcdef\n";
  auto path = (dir / "key").string();
  ASSERT_TRUE(createCompleteFile(path, std::as_bytes(std::span(text))));
  auto read = readWholeFile(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, text);

  // A second creation leaves the first file as it was.
  std::string other = "other";
  auto again = createCompleteFile(path, std::as_bytes(std::span(other)));
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().text.starts_with("create " + path + ": ")) << again.error().text;
  EXPECT_EQ(*readWholeFile(path), text);

  auto missingDir = (dir / "missing" / "key").string();
  auto nowhere = createCompleteFile(missingDir, std::as_bytes(std::span(other)));
  ASSERT_FALSE(nowhere);
  EXPECT_TRUE(nowhere.error().text.starts_with("create " + missingDir + ": "))
      << nowhere.error().text;

  // No temporary file stays behind on either way out.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"key"});
  fs::remove_all(dir);
}

TEST(CreateNew, RefusesAnExistingFile) {
  auto dir = fs::temp_directory_path() / ("vlet-file-new-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto path = (dir / "lock").string();
  auto created = File::createNew(path);
  ASSERT_TRUE(created) << created.error().text;
  std::string text = "1234";
  ASSERT_TRUE(created->writeAll(std::as_bytes(std::span(text))));
  created->close();
  auto again = File::createNew(path);
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().text.starts_with("create " + path + ": ")) << again.error().text;
  // The kind, not a later look at the name, tells a start that lost the race for the lock.
  EXPECT_EQ(again.error().kind, ErrorKind::kAlreadyExists);
  EXPECT_EQ(*readWholeFile(path), text);
  // Any other failure keeps its own kind.
  EXPECT_EQ(File::createNew((dir / "missing" / "lock").string()).error().kind, ErrorKind::kOther);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vlet
