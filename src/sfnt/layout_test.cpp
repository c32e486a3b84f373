// The sfnt layout's readers at and past the end of their bytes, and its writers read back.
#include "sfnt/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlet::sfnt {
namespace {

std::vector<std::uint8_t> bytesFrom(std::string_view text) { return {text.begin(), text.end()}; }

// An offset table of version 'true' claiming 2 records, then one whole record and a cut one.
const std::string kDirectory =
    std::string("true\x00\x02\x00\x20\x00\x01\x00\x00", 12) +
    std::string("glyf\x00\x00\x00\x01\x00\x00\x00\x40\x00\x00\x00\x08", 16) +
    std::string("head\x00\x00", 6);

TEST(SfntLayoutTest, ReadersGiveNothingForFieldsOutsideTheBytes) {
  struct Case {
    const char* name;
    std::size_t size;  // of kDirectory kept
    std::uint64_t at;
    std::optional<std::uint32_t> version;
    std::optional<OffsetTable> table;
    std::uint64_t recordsInside;  // of the 2 claimed
  };
  const Case cases[] = {
      {"whole", kDirectory.size(), 0, sfntTag("true"), OffsetTable{sfntTag("true"), 2}, 1},
      {"cut after the records' first byte", 13, 0, sfntTag("true"), OffsetTable{sfntTag("true"), 2},
       0},
      {"cut inside the offset table", 11, 0, sfntTag("true"), std::nullopt, 0},
      {"cut inside the version", 3, 0, std::nullopt, std::nullopt, 0},
      {"empty", 0, 0, std::nullopt, std::nullopt, 0},
      {"offset table past the end", kDirectory.size(), 0xFFFFFFFF, std::nullopt, std::nullopt, 0},
      {"offset table near the largest offset", kDirectory.size(), ~std::uint64_t{0} - 2,
       std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes font = bytesOf(kDirectory).first(c.size);
    EXPECT_EQ(readSfntVersion(font, c.at), c.version);
    EXPECT_EQ(readOffsetTable(font, c.at), c.table);
    EXPECT_EQ(recordsInside(font, c.at, 2), c.recordsInside);
  }
}

TEST(SfntLayoutTest, ReadsATableRecordOnlyWhenAllOfItIsInside) {
  const Bytes font = bytesOf(kDirectory);
  EXPECT_EQ(readTableRecord(font, 0, 0), (TableRecord{sfntTag("glyf"), 1, 0x40, 8}));
  EXPECT_EQ(readTableRecord(font, 0, 1), std::nullopt);
  EXPECT_EQ(readTableRecord(font, 0, ~std::uint64_t{0} / 16), std::nullopt);
  EXPECT_EQ(readTableRecord(font.first(27), 0, 0), std::nullopt);
}

TEST(SfntLayoutTest, SearchFieldsDescribeTheLargestPowerOfTwoOfRecords) {
  struct Case {
    std::uint16_t count;
    SearchFields fields;
  };
  const Case cases[] = {
      {1, {16, 0, 0}},   {2, {32, 1, 0}},
      {3, {32, 1, 16}},  {12, {128, 3, 64}},
      {16, {256, 4, 0}}, {static_cast<std::uint16_t>(kMostTableRecords), {32768, 11, 32752}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(searchFieldsFor(c.count), c.fields);
  }
}

TEST(SfntLayoutTest, WrittenOffsetTableAndRecordReadBack) {
  std::vector<std::uint8_t> font(kOffsetTableSize + 3 * kTableRecordSize);
  writeOffsetTable(font, {kCffVersion, 3});
  const TableRecord record{sfntTag("CFF "), 0xDEADBEEF, 0x01020304, 0xFFFFFFFF};
  writeTableRecord(std::span(font).subspan(tableRecordAt(0, 2)), record);
  EXPECT_EQ(readOffsetTable(font, 0), (OffsetTable{kCffVersion, 3}));
  EXPECT_EQ(readU16(font, 6), 32);
  EXPECT_EQ(readU16(font, 8), 1);
  EXPECT_EQ(readU16(font, 10), 16);
  EXPECT_EQ(readTableRecord(font, 0, 2), record);
  EXPECT_EQ(readTableRecord(font, 0, 0), TableRecord{});
}

TEST(SfntLayoutTest, ChecksumSumsWordsWithTheLastCompletedByZeros) {
  struct Case {
    std::string bytes;
    std::uint32_t sum;
  };
  const Case cases[] = {
      {"", 0},
      {"\x01", 0x01000000},
      {std::string("\x00\x00\x00\x01\x00\x00\x00\x02", 8), 3},
      {std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x02", 8), 1},  // wraps around
      {std::string("\x00\x00\x00\x01\x02\x03\x04", 7), 0x02030401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes");
    EXPECT_EQ(tableChecksum(bytesOf(c.bytes)), c.sum);
  }
}

// A collection of size bytes whose header claims faces.
std::vector<std::uint8_t> collectionClaiming(std::uint32_t faces, std::size_t size) {
  std::vector<std::uint8_t> bytes = {'t', 't', 'c', 'f', 0, 1, 0, 0};
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(faces >> shift & 0xFF);
  bytes.resize(size, 0);
  return bytes;
}

TEST(SfntLayoutTest, CollectionHeaderFitsWhenTheFileHasRoomForEveryFaceClaimed) {
  struct Case {
    std::uint32_t faces;
    std::size_t size;
    bool fits;
  };
  const Case cases[] = {
      {1, 32, true},
      {2, 64, true},
      {3, 100, true},
      {0, 64, false},
      {1, 31, false},
      {2, 63, false},
      {0xFFFFFFFF, 4096, false},
      {0x08000000, 1 << 20, false},
      {1, 11, false},  // cut inside the face count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.faces << " faces in " << c.size << " bytes");
    EXPECT_EQ(collectionHeaderFits(collectionClaiming(c.faces, c.size)), c.fits);
  }
}

TEST(SfntLayoutTest, WrittenCollectionHeaderReadsBack) {
  const std::uint32_t offsets[] = {20, 0xFFFFFFFF, 20};
  std::vector<std::uint8_t> collection(collectionHeaderSize(3));
  writeCollectionHeader(collection, offsets);
  EXPECT_EQ(collection.size(), 24u);
  EXPECT_TRUE(isCollection(collection));
  EXPECT_EQ(readU32(collection, kCollectionVersionAt), kCollectionVersion1);
  EXPECT_EQ(collectionFaceCount(collection), 3u);
  EXPECT_EQ(offsetTableOf(collection, 0), 20u);
  EXPECT_EQ(offsetTableOf(collection, 1), 0xFFFFFFFFu);
  EXPECT_EQ(offsetTableOf(collection, 2), 20u);
  EXPECT_EQ(offsetTableOf(collection, 3), std::nullopt);
  EXPECT_EQ(offsetTableOf(collection, 0xFFFFFFFF), std::nullopt);
  EXPECT_FALSE(isCollection(bytesFrom("ttc")));
  EXPECT_FALSE(isCollection(bytesFrom("OTTO")));
  EXPECT_EQ(collectionFaceCount(bytesFrom("ttcf\x00\x01\x00\x00\x00")), std::nullopt);
}

}  // namespace
}  // namespace vlet::sfnt
