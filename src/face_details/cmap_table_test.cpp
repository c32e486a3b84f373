/*
 * Builds 'cmap' tables field by field, passes them to unicodeCoverage and compares the ranges that
 * come back. Lists of Segment or Group become subtables through format4 and groups; cmap then
 * writes the encoding records and joins the subtables behind them. Cases are rows of input and
 * expected ranges, so a new one is normally just another row. The last test uses very large
 * tables, where work that grows faster than the table would show in the running time.
 */
#include "face_details/cmap_table.h"

#include <gtest/gtest.h>

#include "face_details/testing/table_bytes.h"

namespace vlet::details {
namespace {

using testing::TableBytes;
using Ranges = std::vector<CodePointRange>;

struct Segment {
  std::uint16_t start;
  std::uint16_t end;
  // Signed for easy reading, stored modulo 65536: -0x40 is written as 0xFFC0, and 0x41 + 0xFFC0 =
  // 0x10001 keeps its low 16 bits, glyph 1.
  std::int16_t delta;
  std::uint16_t rangeOffset;  // 0, or as written
};

// A format 4 subtable of segments, then glyphIds as its glyphIdArray.
TableBytes format4(const std::vector<Segment>& segments, const std::vector<std::uint16_t>& glyphIds = {}) {
  auto count = static_cast<std::uint16_t>(segments.size());
  TableBytes table;
  // With many segments the length no longer fits 16 bits and is cut; the reader does not use it.
  // The six zeros stand in for the three search fields, so that endCode starts at byte 14.
  table.u16(4).u16(static_cast<std::uint16_t>(16 + 8 * count + 2 * glyphIds.size())).u16(0)
      .u16(2 * count).zeros(6);
  for (const Segment& s : segments) table.u16(s.end);
  table.u16(0);
  for (const Segment& s : segments) table.u16(s.start);
  for (const Segment& s : segments) table.u16(static_cast<std::uint16_t>(s.delta));
  for (const Segment& s : segments) table.u16(s.rangeOffset);
  for (std::uint16_t glyph : glyphIds) table.u16(glyph);
  return table;
}

struct Group {
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t glyph;
};

// claimed replaces the true number of groups in the header, for a table that promises more than it
// holds; the length field still gives the true size.
TableBytes groups(std::uint16_t format, const std::vector<Group>& list,
                  std::optional<std::uint32_t> claimed = std::nullopt) {
  TableBytes table;
  table.u16(format).u16(0).u32(static_cast<std::uint32_t>(16 + 12 * list.size())).u32(0)
      .u32(claimed.value_or(static_cast<std::uint32_t>(list.size())));
  for (const Group& g : list) table.u32(g.start).u32(g.end).u32(g.glyph);
  return table;
}

struct Subtable {
  std::uint16_t platform;
  std::uint16_t encoding;
  TableBytes bytes;
};

TableBytes cmap(const std::vector<Subtable>& subtables) {
  TableBytes table;
  table.u16(0).u16(static_cast<std::uint16_t>(subtables.size()));
  // Offsets count from the start of cmap: with two subtables the first lies at 4 + 8 * 2 = 20, the
  // second right behind the first one's bytes.
  auto offset = static_cast<std::uint32_t>(4 + 8 * subtables.size());
  for (const Subtable& s : subtables) {
    table.u16(s.platform).u16(s.encoding).u32(offset);
    offset += static_cast<std::uint32_t>(s.bytes.size());
  }
  for (const Subtable& s : subtables) table.append(s.bytes);
  return table;
}

// Maps 0xFFFF to glyph 0, as 0xFFFF + 1 wraps to 0 in 16 bits, so it adds no range to the expected
// results.
const Segment kLastSegment = {0xFFFF, 0xFFFF, 1, 0};

TEST(CmapTable, Format4) {
  struct Case {
    const char* name;
    TableBytes subtable;
    Ranges ranges;
  };
  // In the second case 0x41, 0x42 and 0x43 minus 0x42 give glyphs 0xFFFF, 0 and 1, which splits
  // the range at 0x42. In the last one segCount is 1, so idRangeOffset would start at byte 22, but
  // the subtable is cut to 21 bytes and the segment is dropped.
  const Case cases[] = {
      {"deltas", format4({{0x41, 0x5A, -0x40, 0}, {0x61, 0x63, -0x50, 0}, kLastSegment}),
       {{0x41, 0x5A}, {0x61, 0x63}}},
      {"a delta that lands on glyph 0 leaves that code out",
       format4({{0x41, 0x43, -0x42, 0}, kLastSegment}), {{0x41, 0x41}, {0x43, 0x43}}},
      // idRangeOffset counts from its own place: 2 * (segments left) reaches glyphIdArray.
      {"glyph ID array, zeros left out",
       format4({{0x30, 0x33, 0, 4}, kLastSegment}, {5, 0, 7, 8}), {{0x30, 0x30}, {0x32, 0x33}}},
      {"glyph ID array with a delta", format4({{0x30, 0x31, -5, 4}, kLastSegment}, {5, 6}),
       {{0x31, 0x31}}},
      {"glyph ID array past the table", format4({{0x30, 0x33, 0, 4}, kLastSegment}, {5, 6}),
       {{0x30, 0x31}}},
      {"adjacent segments joined", format4({{0x41, 0x42, 1, 0}, {0x43, 0x44, 1, 0}, kLastSegment}),
       {{0x41, 0x44}}},
      // The first segment whose end is not below a code decides it, as a binary search does.
      {"overlapping segments", format4({{0x41, 0x50, 1, 0}, {0x45, 0x60, 1, 0}, kLastSegment}),
       {{0x41, 0x60}}},
      {"a segment inside an earlier one", format4({{0x41, 0x50, 1, 0}, {0x45, 0x48, 1, 0}, kLastSegment}),
       {{0x41, 0x50}}},
      {"start above end", format4({{0x50, 0x41, 1, 0}, {0x60, 0x61, 1, 0}, kLastSegment}),
       {{0x60, 0x61}}},
      {"closing segment mapped", format4({{0xFFFF, 0xFFFF, 5, 0}}), {{0xFFFF, 0xFFFF}}},
      {"segment count past the table",
       TableBytes(format4({{0x41, 0x42, 1, 0}})).resize(14 + 2 + 2 + 2 + 1), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The subtable is the last thing in cmap, so one that is cut short also ends the table; format
    // 4 arrays are bounded by that end.
    EXPECT_EQ(unicodeCoverage(cmap({{3, 1, c.subtable}}).view()), c.ranges);
  }
}

TEST(CmapTable, Formats12And13) {
  struct Case {
    const char* name;
    Subtable subtable;
    Ranges ranges;
  };
  // In the wrapping case 0x41 has glyph 0xFFFFFFFE and 0x42 has 0xFFFFFFFF, so 0x43 lands on 0 and
  // is left out.
  const Case cases[] = {
      {"groups", {3, 10, groups(12, {{0x41, 0x43, 1}, {0x1F600, 0x1F64F, 4}})},
       {{0x41, 0x43}, {0x1F600, 0x1F64F}}},
      {"a group starting at glyph 0", {3, 10, groups(12, {{0x41, 0x43, 0}})}, {{0x42, 0x43}}},
      {"glyph IDs wrapping to 0", {3, 10, groups(12, {{0x41, 0x45, 0xFFFFFFFE}})},
       {{0x41, 0x42}, {0x44, 0x45}}},
      {"overlapping and unsorted groups: their union",
       {3, 10, groups(12, {{0x50, 0x55, 1}, {0x41, 0x45, 1}, {0x43, 0x48, 1}})},
       {{0x41, 0x48}, {0x50, 0x55}}},
      {"glyph 0 in one group, mapped by another",
       {3, 10, groups(12, {{0x41, 0x41, 0}, {0x41, 0x41, 3}})}, {{0x41, 0x41}}},
      {"ends past the last code point cut there", {3, 10, groups(12, {{0x10FFF0, 0xFFFFFFFF, 1}})},
       {{0x10FFF0, 0x10FFFF}}},
      {"start above end", {3, 10, groups(12, {{0x50, 0x41, 1}})}, {}},
      {"group count past the table", {3, 10, groups(12, {{0x41, 0x42, 1}}, 0xFFFFFFFF)},
       {{0x41, 0x42}}},
      {"format 13: one glyph for the group",
       {0, 6, groups(13, {{0x20, 0x7E, 1}, {0x80, 0xFF, 0}})}, {{0x20, 0x7E}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unicodeCoverage(cmap({c.subtable}).view()), c.ranges);
  }
}

TEST(CmapTable, PicksTheBestUnicodeSubtable) {
  // Each subtable maps one code of its own, so the range in the result tells which subtable was
  // picked.
  const TableBytes bmp = format4({{0x41, 0x41, 1, 0}, kLastSegment});
  const TableBytes full = groups(12, {{0x42, 0x42, 1}});
  const TableBytes symbol = format4({{0xF041, 0xF041, 1, 0}, kLastSegment});
  struct Case {
    const char* name;
    std::vector<Subtable> subtables;
    Ranges ranges;
  };
  const Case cases[] = {
      {"(3,10) format 12 over (3,1) format 4", {{3, 1, bmp}, {3, 10, full}}, {{0x42, 0x42}}},
      {"(0,4) format 12 over (3,1) format 4", {{0, 4, full}, {3, 1, bmp}}, {{0x42, 0x42}}},
      {"(3,1) over (0,3)", {{0, 3, symbol}, {3, 1, bmp}}, {{0x41, 0x41}}},
      {"a record whose subtable has another format is passed over",
       {{3, 10, bmp}, {0, 3, symbol}}, {{0xF041, 0xF041}}},
      {"Macintosh alone is no Unicode subtable", {{1, 0, bmp}}, {}},
      {"symbol last", {{1, 0, bmp}, {3, 0, symbol}}, {{0xF041, 0xF041}}},
      {"no subtables", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unicodeCoverage(cmap(c.subtables).view()), c.ranges);
  }
  TableBytes pastTheEnd;
  // One whole record, but its offset lies far past these 12 bytes, so no format can be read there
  // and the record is passed over.
  pastTheEnd.u16(0).u16(1).u16(3).u16(1).u32(0xFFFFFF00);
  EXPECT_EQ(unicodeCoverage(pastTheEnd.view()), Ranges{});
  TableBytes recordsCut;
  // The offset 12 is the 4 byte header plus the single real record of 8 bytes, which is where bmp
  // begins.
  recordsCut.u16(0).u16(500).u16(3).u16(1).u32(12).append(bmp);
  // The count claims records past the table's end: those inside are read, the rest are not.
  EXPECT_EQ(unicodeCoverage(recordsCut.view()), (Ranges{{0x41, 0x41}}));
}

// A hostile table as long as the largest a file may hold: the work stays linear.
TEST(CmapTable, LongHostileSubtablesStayLinear) {
  std::vector<Group> many((20 << 20) / 12, Group{0, 0x10FFFF, 1});
  // Every other group becomes a single code, the rest span everything, so sorting and joining meet
  // heavy overlap. Single codes above 0x10FFFF are dropped, since their end is cut to below their
  // start.
  for (std::size_t i = 0; i < many.size(); i += 2) many[i] = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i), 5};
  EXPECT_EQ(unicodeCoverage(cmap({{3, 10, groups(12, many)}}).view()), (Ranges{{0, 0x10FFFF}}));

  // 0x7FFF is the largest count whose double fits segCountX2. The first segment decides every code
  // up to 0xFFFE and the others are skipped whole; walking each one's codes again would take about
  // 2^31 steps.
  std::vector<Segment> segments(0x7FFF, Segment{0, 0xFFFE, 1, 0});
  EXPECT_EQ(unicodeCoverage(cmap({{3, 1, format4(segments)}}).view()), (Ranges{{0, 0xFFFE}}));
}

}  // namespace
}  // namespace vlet::details
