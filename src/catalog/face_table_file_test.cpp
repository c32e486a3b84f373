// A face's tables read from the file by positioned reads, held to the same tables cut out of
// the whole file in memory; and what a damaged or shrinking file leaves of them.
#include "catalog/face_table_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sfnt/big_endian.h"
#include "sfnt/layout.h"
#include "testing/temp_dir.h"

namespace vlet::catalog {
namespace {

namespace fs = std::filesystem;
using sfnt::sfntTag;

std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string testFont(const std::string& name) {
  return (fs::path(VLET_TEST_FONTS) / name).string();
}

// Every table of face index of the whole file, as the file's own directory places it.
std::vector<std::pair<std::uint32_t, std::string>> tablesInMemory(const std::string& file,
                                                                  std::uint32_t index) {
  const sfnt::Bytes bytes = sfnt::bytesOf(file);
  const std::uint64_t directory =
      sfnt::isCollection(bytes) ? sfnt::offsetTableOf(bytes, index).value() : 0;
  const auto table = sfnt::readOffsetTable(bytes, directory).value();
  std::vector<std::pair<std::uint32_t, std::string>> tables;
  for (std::uint16_t i = 0; i < table.tableCount; ++i) {
    const auto record = sfnt::readTableRecord(bytes, directory, i).value();
    tables.emplace_back(record.tag, file.substr(record.offset, record.length));
  }
  return tables;
}

std::string textOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(FaceTableFile, GivesEachTableOfTheRightFaceAsTheWholeFileHoldsIt) {
  struct Case {
    std::string font;
    std::uint32_t index;
  };
  const Case cases[] = {{"sans-regular.ttf", 0},
                        {"serif-italic.otf", 0},
                        {"trio.ttc", 0},
                        {"trio.ttc", 1},
                        {"trio.ttc", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font + " " + std::to_string(c.index));
    const std::string whole = contentsOf(testFont(c.font));
    auto tables = FaceTableFile::open(testFont(c.font), c.index);
    ASSERT_TRUE(tables) << tables.error().text;
    const auto expected = tablesInMemory(whole, c.index);
    ASSERT_FALSE(expected.empty());
    for (const auto& [tag, bytes] : expected) {
      SCOPED_TRACE(tag);
      EXPECT_TRUE(tables->has(tag));
      auto read = tables->table(tag);
      ASSERT_TRUE(read);
      EXPECT_EQ(textOf(*read), bytes);
    }
    EXPECT_FALSE(tables->has(sfntTag("zzzz")));
    EXPECT_FALSE(tables->table(sfntTag("zzzz")));
  }
}

// The details read through the file are those read from the whole file in memory, for every
// committed test font, the damaged ones too, and for faces past a collection's last.
TEST(FaceTableFile, DetailsAreThoseOfTheWholeFileInMemory) {
  for (const auto& entry : fs::directory_iterator(VLET_TEST_FONTS)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".ttf" && extension != ".otf" && extension != ".ttc") continue;
    const std::string whole = contentsOf(entry.path());
    for (std::uint32_t index : {0u, 1u, 2u, 3u}) {
      SCOPED_TRACE(entry.path().filename().string() + " " + std::to_string(index));
      auto tables = FaceTableFile::open(entry.path().string(), index);
      ASSERT_TRUE(tables) << tables.error().text;
      details::BytesTableSource inMemory(sfnt::bytesOf(whole), index);
      const details::FaceIdentity face{"PS", "Family", "path", index};
      EXPECT_EQ(details::detailsJson(face, *tables), details::detailsJson(face, inMemory));
    }
  }
}

// What a damaged file leaves: the tables that lie inside it, or none; never a read outside it.
TEST(FaceTableFile, TablesOutsideTheFileAreAbsent) {
  testkit::TempDir dir("face-tables");
  const std::string sans = contentsOf(testFont("sans-regular.ttf"));
  const std::string trio = contentsOf(testFont("trio.ttc"));
  const auto sansTables = tablesInMemory(sans, 0);
  // The last table in the file, which a cut before its end leaves running past it.
  std::uint32_t lastTag = 0;
  std::uint32_t lastOffset = 0;
  for (std::uint16_t i = 0; i < sansTables.size(); ++i) {
    const auto record = sfnt::readTableRecord(sfnt::bytesOf(sans), 0, i).value();
    if (record.offset >= lastOffset) {
      lastOffset = record.offset;
      lastTag = record.tag;
    }
  }
  struct Case {
    std::string what;
    std::string contents;
    std::uint32_t index;
    std::uint32_t tag;
    bool present;
  };
  const Case cases[] = {
      {"the last table cut short", sans.substr(0, lastOffset + 1), 0, lastTag, false},
      {"a table before the cut", sans.substr(0, lastOffset + 1), 0, sansTables.front().first,
       lastTag != sansTables.front().first},
      {"a directory cut in its records", sans.substr(0, 12 + 16), 0, sansTables.back().first,
       false},
      {"a face past the collection's count", trio, 3, sfntTag("head"), false},
      {"a single font, whatever the index", sans, 1, sfntTag("head"), true},
      {"not a font", "just some text, longer than an offset table", 0, sfntTag("head"), false},
      {"empty", "", 0, sfntTag("head"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir.write("font.ttf", c.contents);
    auto tables = FaceTableFile::open(path.string(), c.index);
    ASSERT_TRUE(tables) << tables.error().text;
    EXPECT_EQ(tables->has(c.tag), c.present);
    EXPECT_EQ(tables->table(c.tag).has_value(), c.present);
  }
}

// Of a tag listed twice the first record counts, wherever the second stands.
TEST(FaceTableFile, FirstRecordOfATagListedTwiceCounts) {
  testkit::TempDir dir("face-tables");
  std::string sans = contentsOf(testFont("sans-regular.ttf"));
  const auto tables = tablesInMemory(sans, 0);
  ASSERT_GE(tables.size(), 3u);
  // The last record takes the first record's tag.
  const std::size_t lastTag = sfnt::tableRecordAt(0, tables.size() - 1);
  sans.replace(lastTag, 4, sans.substr(sfnt::tableRecordAt(0, 0), 4));
  const fs::path path = dir.write("font.ttf", sans);
  auto file = FaceTableFile::open(path.string(), 0);
  ASSERT_TRUE(file) << file.error().text;
  auto first = file->table(tables.front().first);
  ASSERT_TRUE(first);
  EXPECT_EQ(textOf(*first), tables.front().second);
  EXPECT_FALSE(file->has(tables.back().first));
  // The records between keep their tables.
  auto middle = file->table(tables[1].first);
  ASSERT_TRUE(middle);
  EXPECT_EQ(textOf(*middle), tables[1].second);
}

// A file that shrinks after it was opened gives absent tables, not bytes past its new end.
TEST(FaceTableFile, FileThatShrinksGivesAbsentTables) {
  testkit::TempDir dir("face-tables");
  const std::string sans = contentsOf(testFont("sans-regular.ttf"));
  const fs::path path = dir.write("font.ttf", sans);
  auto tables = FaceTableFile::open(path.string(), 0);
  ASSERT_TRUE(tables) << tables.error().text;
  ASSERT_TRUE(tables->table(sfntTag("name")));
  fs::resize_file(path, 12);
  EXPECT_FALSE(tables->table(sfntTag("name")));
}

TEST(FaceTableFile, FailsAsOpeningTheFileDoes) {
  testkit::TempDir dir("face-tables");
  for (const fs::path& path : {dir.path() / "missing.ttf", dir.path()}) {
    SCOPED_TRACE(path.string());
    auto tables = FaceTableFile::open(path.string(), 0);
    ASSERT_FALSE(tables);
    EXPECT_EQ(tables.error().text, File::openReadOnly(path.string()).error().text);
  }
}

}  // namespace
}  // namespace vlet::catalog
