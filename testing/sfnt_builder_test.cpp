// The builder against files written out byte for byte, so that a fault in it cannot hide behind
// the layout's readers that the tests built on it use.
#include "testing/sfnt_builder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vlet::testkit {
namespace {

using namespace std::string_literals;

// 'name' first in the file, 'cmap' first in the directory.
const SfntFont kTwoTables{sfnt::kTrueTypeVersion,
                          {{sfnt::sfntTag("name"), "abc"}, {sfnt::sfntTag("cmap"), "12345"}}};

const std::string kTwoTablesFile =
    // version, 2 tables, searchRange 32, entrySelector 1, rangeShift 0
    "\x00\x01\x00\x00"
    "\x00\x02"
    "\x00\x20"
    "\x00\x01"
    "\x00\x00"s
    // 'cmap': checksum 0x31323334 + 0x35000000, at 48, 5 bytes
    "cmap"
    "\x66\x32\x33\x34"
    "\x00\x00\x00\x30"
    "\x00\x00\x00\x05"s
    // 'name': checksum 0x61626300, at 44, 3 bytes
    "name"
    "\x61\x62\x63\x00"
    "\x00\x00\x00\x2C"
    "\x00\x00\x00\x03"s
    "abc\0"
    "12345\0\0\0"s;

TEST(SfntBuilder, LaysOutAFontAsTheFormatWants) {
  EXPECT_EQ(buildFont(kTwoTables), kTwoTablesFile);
}

// A font's records hold head's checksum as if its checkSumAdjustment were 0.
TEST(SfntBuilder, LeavesHeadsAdjustmentOutOfItsChecksum) {
  const std::string head =
      "\x00\x00\x00\x01"
      "\x00\x00\x00\x02"
      "\xAA\xBB\xCC\xDD"s;
  const std::string font = buildFont({sfnt::kTrueTypeVersion, {{sfnt::kHeadTag, head}}});
  EXPECT_EQ(font.substr(12, 16),
            "head"
            "\x00\x00\x00\x03"
            "\x00\x00\x00\x1C"
            "\x00\x00\x00\x0C"s);
  EXPECT_EQ(font.substr(28), head);
}

TEST(SfntBuilder, KeepsTablesApartByTheGap) {
  const std::string font = buildFont(kTwoTables, {.gapBeforeEachTable = 6});
  // 44 bytes of directory; 6 of gap and 2 up to a 4-byte boundary, 'name' padded to 4; 6 and 2
  // more, 'cmap' padded to 8.
  ASSERT_EQ(font.size(), 44u + 8 + 4 + 8 + 8);
  EXPECT_EQ(font.substr(44, 12), std::string(8, '\0') + "abc\0"s);
  EXPECT_EQ(font.substr(64, 8), "12345\0\0\0"s);
  EXPECT_EQ(font.substr(12 + 8, 4), "\x00\x00\x00\x40"s);  // 'cmap' at 64
  EXPECT_EQ(font.substr(28 + 8, 4), "\x00\x00\x00\x34"s);  // 'name' at 52
}

TEST(SfntBuilder, CollectionFacesCountTheirOffsetsFromTheCollectionsStart) {
  const SfntFont cff{sfnt::kCffVersion, {{sfnt::sfntTag("CFF "), "cff"}}};
  const std::string collection = buildCollection({kTwoTables, cff});
  const std::string header =
      "ttcf"
      "\x00\x01\x00\x00"
      "\x00\x00\x00\x02"s
      "\x00\x00\x00\x14"
      "\x00\x00\x00\x4C"s;  // at 20 and 20 + 56
  ASSERT_EQ(collection.size(), 20u + 56 + 32);
  EXPECT_EQ(collection.substr(0, 20), header);
  // The first face is the font above with each table 20 bytes further on.
  std::string first = kTwoTablesFile;
  first[12 + 11] += 20;
  first[28 + 11] += 20;
  EXPECT_EQ(collection.substr(20, 56), first);
  EXPECT_EQ(collection.substr(76),
            "OTTO"
            "\x00\x01"
            "\x00\x10"
            "\x00\x00"
            "\x00\x00"s
            "CFF "
            "\x63\x66\x66\x00"
            "\x00\x00\x00\x68"
            "\x00\x00\x00\x03"s
            "cff\0"s);
}

TEST(SfntBuilder, ReadsAFaceBackAsTheFontItWasBuiltFrom) {
  const SfntFont cff{sfnt::kCffVersion, {{sfnt::sfntTag("CFF "), "cff"}}};
  const std::string collection = buildCollection({kTwoTables, cff});
  const sfnt::Bytes bytes = sfnt::bytesOf(collection);
  EXPECT_EQ(faceOffsetTable(bytes, 1), 76u);
  EXPECT_EQ(faceOffsetTable(bytes.first(18), 1), 0u);  // a header cut before the offset
  EXPECT_EQ(faceOffsetTable(sfnt::bytesOf(kTwoTablesFile), 1), 0u);
  EXPECT_EQ(fontOf(bytes, 20), kTwoTables);
  EXPECT_EQ(fontOf(bytes, faceOffsetTable(bytes, 1)), cff);
  EXPECT_EQ(tableRecordOf(bytes, 20, sfnt::sfntTag("name")),
            (sfnt::TableRecord{sfnt::sfntTag("name"), 0x61626300, 64, 3}));
}

TEST(SfntBuilder, DamageChangesOnlyTheFieldItNames) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    std::size_t at;
    std::string bytes;  // what lies at `at` afterwards
  };
  const std::uint32_t name = sfnt::sfntTag("name");
  const Case cases[] = {
      {"a record found by its tag",
       [&](std::string& f) { changeRecordOf(f, 0, name, [](auto& r) { r.length = 0x0102; }); },
       28 + 12, "\x00\x00\x01\x02"s},
      {"a record found by its place",
       [](std::string& f) {
         changeRecordAt(f, 0, 0, [](auto& r) { r.tag = sfnt::sfntTag("zzzz"); });
       },
       12, "zzzz"},
      {"the version", [](std::string& f) { setSfntVersion(f, 0, sfnt::sfntTag("typ1")); }, 0,
       "typ1"},
      {"the table count", [](std::string& f) { setTableCount(f, 0, 0xFFFF); }, 4, "\xFF\xFF"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string font = kTwoTablesFile;
    c.damage(font);
    std::string want = kTwoTablesFile;
    want.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_EQ(font, want);
  }
}

TEST(SfntBuilder, DamagesACollectionsHeader) {
  std::string collection = buildCollection({kTwoTables, kTwoTables});
  std::string want = collection;
  setFaceCount(collection, 7);
  setFaceOffsetTable(collection, 1, 0xFFFFFFFF);
  want.replace(8, 4, "\x00\x00\x00\x07"s);
  want.replace(16, 4, "\xFF\xFF\xFF\xFF"s);
  EXPECT_EQ(collection, want);
}

TEST(SfntBuilder, WhatIsNotThereIsATestFailure) {
  std::string font = kTwoTablesFile;
  EXPECT_NONFATAL_FAILURE(changeRecordOf(font, 0, sfnt::sfntTag("glyf"), [](auto&) {}),
                          "no record of 'glyf' in the offset table at 0");
  EXPECT_NONFATAL_FAILURE(setFaceOffsetTable(font, 20, 0), "no 4-byte field at 92");
  EXPECT_EQ(font, kTwoTablesFile);
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(tableRecordOf(sfnt::bytesOf(font), 0, sfnt::sfntTag("glyf")), sfnt::TableRecord{}),
      "no record of 'glyf'");
  // 'cmap' claims a byte more than the file holds: it is left out of the copy.
  changeRecordOf(font, 0, sfnt::sfntTag("cmap"), [](auto& r) { r.length = 9; });
  SfntFont copy;
  EXPECT_NONFATAL_FAILURE(copy = fontOf(sfnt::bytesOf(font)), "table 'cmap' runs past the end");
  EXPECT_EQ(copy, (SfntFont{sfnt::kTrueTypeVersion, {{sfnt::sfntTag("name"), "abc"}}}));
}

}  // namespace
}  // namespace vlet::testkit
