/*
 * Feeds the small table readers hand-built tables and sets of tags, and compares their answers.
 * The one-field readers get a table that just reaches the end of their field and the same table
 * one byte shorter, which must give nothing. outlineFormatOf needs no table bytes: a lambda over a
 * set of tags tells it which tables the face has.
 */
#include "face_details/small_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "face_details/testing/table_bytes.h"
#include "sfnt/layout.h"

namespace vlet::details {
namespace {

using sfnt::sfntTag;
using testing::TableBytes;

TEST(SmallTables, ReadTheirFieldOrNothingWhenCutShort) {
  TableBytes head;
  head.u32(0x00010000).zeros(14).u16(2048);  // unitsPerEm at 18
  EXPECT_EQ(unitsPerEmOf(head.view()), 2048);
  EXPECT_EQ(unitsPerEmOf(head.view().first(19)), std::nullopt);

  TableBytes maxp;
  maxp.u32(0x00005000).u16(3);  // version 0.5, numGlyphs
  EXPECT_EQ(glyphCountOf(maxp.view()), 3);
  EXPECT_EQ(glyphCountOf(maxp.view().first(5)), std::nullopt);

  TableBytes post;
  post.u32(0x00030000).zeros(8).u32(0x00000100);
  EXPECT_EQ(isMonospaceOf(post.view()), true);  // any value but 0
  // 4 + 12 bytes end just after the field, so its four bytes are there and zero: false, not
  // nothing.
  EXPECT_EQ(isMonospaceOf(TableBytes{}.u32(0x00030000).zeros(12).view()), false);
  EXPECT_EQ(isMonospaceOf(post.view().first(15)), std::nullopt);
}

TEST(SmallTables, ColrVersions) {
  struct Case {
    const char* name;
    TableBytes table;
    bool v0;
    bool v1;
  };
  // A count of 0 matters only for version 1, where it takes v0 away. The cut table still holds its
  // version, 1, but only one byte of the count.
  const Case cases[] = {
      {"version 0", TableBytes{}.u16(0).u16(3), true, false},
      {"version 0 without base glyphs", TableBytes{}.u16(0).u16(0), true, false},
      {"version 1 keeping version 0 records", TableBytes{}.u16(1).u16(2), true, true},
      {"version 1 alone", TableBytes{}.u16(1).u16(0), false, true},
      {"version 2", TableBytes{}.u16(2).u16(1), false, false},
      {"cut inside its header", TableBytes{}.u16(1).u16(2).resize(3), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColrVersions versions = colrVersionsOf(c.table.view());
    EXPECT_EQ(versions.v0, c.v0);
    EXPECT_EQ(versions.v1, c.v1);
  }
}

TEST(SmallTables, OutlineFormatByTheTablesPresent) {
  struct Case {
    std::set<std::uint32_t> tags;
    std::optional<std::string_view> format;
  };
  // loca, EBLC and CBLC are never asked for; they only stand beside the tables they belong to, and
  // EBLC alone gives no format.
  const Case cases[] = {
      {{sfntTag("glyf"), sfntTag("loca")}, "TrueType"},
      {{sfntTag("CFF ")}, "CFF"},
      {{sfntTag("CFF2")}, "CFF2"},
      {{sfntTag("CFF "), sfntTag("CFF2")}, "CFF2"},
      {{sfntTag("glyf"), sfntTag("sbix")}, "TrueType"},  // colour bitmaps beside outlines
      {{sfntTag("EBDT"), sfntTag("EBLC")}, "Bitmap"},
      {{sfntTag("CBDT"), sfntTag("CBLC")}, "Bitmap"},
      {{sfntTag("sbix")}, "Bitmap"},
      {{sfntTag("bdat")}, "Bitmap"},
      {{sfntTag("EBLC")}, std::nullopt},  // locations without the bitmaps
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tags.size());
    EXPECT_EQ(outlineFormatOf([&c](std::uint32_t tag) { return c.tags.contains(tag); }),
              c.format);
  }
}

}  // namespace
}  // namespace vlet::details
