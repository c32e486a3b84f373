// Which faces open by the rule every host shares, on committed fonts damaged as real ones are,
// and the repaired copy a font engine that cannot take the damage is shown.
#include "fontset/face_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fontset/testing/damaged_fonts.h"
#include "fontset/testing/generated_collections.h"
#include "fontset/testing/test_fonts.h"
#include "sfnt/layout.h"
#include "testing/sfnt_builder.h"

namespace vlet::fontset {
namespace {

std::string damaged(const std::string& file, const std::string& damage, std::uint32_t face = 0) {
  for (DamagedFont& copy : damagedCopies(testFontBytes(file), face)) {
    if (copy.damage == damage) return std::move(copy.bytes);
  }
  ADD_FAILURE() << "no damage '" << damage << "' of " << file;
  return "";
}

TEST(FaceDirectoryTest, OpensTheFacesFreeTypeOpens) {
  struct Case {
    const char* file;
    std::uint32_t face;
    const char* damage;  // nothing: the font as committed
    bool opens;
  };
  const Case cases[] = {
      {"sans-regular.ttf", 0, nullptr, true},
      {"serif-italic.otf", 0, nullptr, true},
      {"trio.ttc", 1, nullptr, true},
      // A table past the end is left out, or cut when it is a metrics table.
      {"sans-regular.ttf", 0, "name runs two bytes past the end", true},
      {"sans-regular.ttf", 0, "name starts past the end", true},
      {"sans-regular.ttf", 0, "OS/2 runs far past the end", true},
      {"sans-regular.ttf", 0, "hmtx runs two bytes past the end", true},
      {"trio.ttc", 1, "name runs two bytes past the end", true},
      {"serif-italic.otf", 0, "CFF  runs two bytes past the end", false},
      // The tables a face cannot go without.
      {"sans-regular.ttf", 0, "head runs two bytes past the end", false},
      {"sans-regular.ttf", 0, "head zeroed", false},
      {"sans-regular.ttf", 0, "unitsPerEm 0", false},
      {"sans-regular.ttf", 0, "unitsPerEm 16384", true},
      {"sans-regular.ttf", 0, "unitsPerEm 16385", false},
      {"sans-regular.ttf", 0, "no hhea", false},
      {"sans-regular.ttf", 0, "hhea holds 4 bytes", false},
      {"sans-regular.ttf", 0, "no hmtx", false},
      {"sans-regular.ttf", 0, "no loca", false},
      {"sans-regular.ttf", 0, "loca empty", false},
      {"sans-regular.ttf", 0, "no glyf", true},
      {"sans-regular.ttf", 0, "no maxp", true},
      {"sans-regular.ttf", 0, "no name", true},
      {"serif-italic.otf", 0, "no hhea", false},
      {"serif-italic.otf", 0, "hhea holds 4 bytes", false},
      {"serif-italic.otf", 0, "CFF  zeroed", false},
      // A bare CFF font in an sfnt wrapper needs no 'head'.
      {"serif-italic.otf", 0, "no head", true},
      {"serif-italic.otf", 0, "no cmap", true},
      // Version tags.
      {"sans-regular.ttf", 0, "version true", true},
      {"sans-regular.ttf", 0, "version 2.0", true},
      {"sans-regular.ttf", 0, "version OTTO", false},
      {"sans-regular.ttf", 0, "version abcd", false},
      {"sans-regular.ttf", 0, "version typ1", false},
      {"serif-italic.otf", 0, "version 1.0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + (c.damage ? c.damage : "as committed"));
    const std::string font = c.damage ? damaged(c.file, c.damage, c.face) : testFontBytes(c.file);
    EXPECT_EQ(faceOpens(bytesOf(font), testkit::faceOffsetTable(bytesOf(font), c.face)), c.opens);
  }
}

TEST(FaceDirectoryTest, LeavesOutOrCutsTablesPastTheEnd) {
  struct Case {
    const char* damage;
    std::uint32_t tag;
    bool listed;
    bool cut;
  };
  const Case cases[] = {
      {"name runs two bytes past the end", sfnt::sfntTag("name"), false, false},
      {"name starts past the end", sfnt::sfntTag("name"), false, false},
      {"hmtx runs far past the end", sfnt::sfntTag("hmtx"), true, true},
      {"no name", sfnt::sfntTag("name"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    const std::string font = damaged("sans-regular.ttf", c.damage);
    const auto directory = readFaceDirectory(bytesOf(font), 0);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->damaged, c.damage != std::string("no name"));
    const auto found = std::ranges::find(directory->tables, c.tag, &TableRecord::tag);
    ASSERT_EQ(found != directory->tables.end(), c.listed);
    if (c.cut) {
      EXPECT_LE(std::uint64_t{found->offset} + found->length, font.size());
      EXPECT_EQ(found->length % 4, 0u);
    }
  }
}

TEST(FaceDirectoryTest, RepairedCopyListsOnlyWhatTheDirectoryKeeps) {
  struct Case {
    const char* file;
    std::uint32_t face;
    const char* damage;
  };
  const Case cases[] = {
      {"sans-regular.ttf", 0, "name runs two bytes past the end"},
      {"sans-regular.ttf", 0, "version true"},
      {"trio.ttc", 2, "OS/2 starts past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.damage);
    const std::string font = damaged(c.file, c.damage, c.face);
    const std::uint32_t offsetTable = testkit::faceOffsetTable(bytesOf(font), c.face);
    const auto directory = readFaceDirectory(bytesOf(font), offsetTable);
    ASSERT_TRUE(directory);
    const std::vector<std::uint8_t> repaired = repairedFont(bytesOf(font), offsetTable, *directory);
    ASSERT_EQ(repaired.size(), font.size());
    const auto again = readFaceDirectory(repaired, offsetTable);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sfntVersion, sfnt::kTrueTypeVersion);
    EXPECT_FALSE(again->damaged);
    ASSERT_EQ(again->tables.size(), directory->tables.size());
    for (std::size_t i = 0; i < again->tables.size(); ++i) {
      EXPECT_EQ(again->tables[i].tag, directory->tables[i].tag);
      EXPECT_EQ(again->tables[i].offset, directory->tables[i].offset);
      EXPECT_EQ(again->tables[i].length, directory->tables[i].length);
    }
    EXPECT_TRUE(faceOpens(repaired, offsetTable));
  }
}

}  // namespace
}  // namespace vlet::fontset
