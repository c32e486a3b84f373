/*
 * Tests readVariations on fvar tables built in memory. FvarShape says what the header claims and
 * how long records are, fvar() turns it into bytes, and each case departs from a sound table to
 * show which axes and instances survive.
 */
#include "face_details/fvar_table.h"

#include <gtest/gtest.h>

#include "face_details/testing/table_bytes.h"

namespace vlet::details {
namespace {

using testing::TableBytes;

// The counts change only the header: two axes and two instances are written whatever they say. The
// sizes change both the header and the records themselves.
struct FvarShape {
  std::uint16_t major = 1;
  std::uint16_t axisCount = 2;
  std::uint16_t axisSize = 20;
  std::uint16_t instanceCount = 2;
  std::uint16_t instanceSize = 14;  // 4 + 2 coordinates + postScriptNameID
  std::size_t cutTo = 0;            // 0: the whole table
};

// Two axes (wght 100..400..900 named 256; wdth 50..100..200 hidden, named 257) and two
// instances: 258 with PostScript name 259 at (100, 50), 260 without one (0xFFFF) at (900, 200).
// Records take the sizes the shape gives them: cut short, or padded with zeros.
TableBytes fvar(const FvarShape& shape) {
  TableBytes table;
  table.u16(shape.major).u16(0).u16(16).u16(2).u16(shape.axisCount).u16(shape.axisSize)
      .u16(shape.instanceCount).u16(shape.instanceSize);
  auto axis = [&](std::string_view tag, double min, double def, double max, std::uint16_t flags,
                  std::uint16_t name) {
    std::size_t start = table.size();
    table.tag(tag).fixed(min).fixed(def).fixed(max).u16(flags).u16(name);
    // Resizing keeps each record as long as the header claims. A size of 19 drops the last byte of
    // the name ID, and 24 appends four zeros.
    table.resize(start + shape.axisSize);
  };
  axis("wght", 100, 400, 900, 0, 256);
  axis("wdth", 50, 100, 200, 0x0001, 257);
  auto instance = [&](std::uint16_t name, double a, double b, std::uint16_t postScript) {
    std::size_t start = table.size();
    table.u16(name).u16(0).fixed(a).fixed(b).u16(postScript);
    table.resize(start + shape.instanceSize);
  };
  instance(258, 100, 50, 259);
  instance(260, 900, 200, 0xFFFF);
  // The cut comes last and leaves the header's claims as they were, like a truncated file.
  if (shape.cutTo != 0) table.resize(shape.cutTo);
  return table;
}

struct Seen {
  std::size_t axes;
  std::size_t instances;
  bool postScriptNames;  // the first instance has its PostScript name ID
};

TEST(FvarTable, ReadsWhatLiesInsideAndOnlyWhatTheVersionDefines) {
  struct Case {
    const char* name;
    FvarShape shape;
    Seen seen;
  };
  const std::size_t whole = 16 + 2 * 20 + 2 * 14;
  // An axis count of 9000 gives three axes: the third is read at byte 56 from the instances'
  // bytes, and a fourth at 76 would need 96 of the 84 there are. As axes are then missing, no
  // instances are read. Cutting at 83 leaves the second instance, at byte 70, 13 of its 14 bytes.
  const Case cases[] = {
      {"as written", {}, {2, 2, true}},
      {"instances without PostScript names", {.instanceSize = 12}, {2, 2, false}},
      {"longer records than defined", {.axisSize = 24, .instanceSize = 18}, {2, 2, true}},
      {"instance count past the table", {.instanceCount = 500}, {2, 2, true}},
      {"second instance cut", {.cutTo = whole - 1}, {2, 1, true}},
      {"second axis cut: no instances", {.cutTo = 16 + 20 + 19}, {1, 0, false}},
      {"axis count past the table", {.axisCount = 9000}, {3, 0, false}},
      {"instances too short for their coordinates", {.instanceSize = 11}, {2, 0, false}},
      {"axis records too short", {.axisSize = 19}, {0, 0, false}},
      {"major version 2", {.major = 2}, {0, 0, false}},
      {"header cut", {.cutTo = 15}, {0, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary table lives until the end of this statement, which suffices because the result
    // holds its values in its own vectors.
    Variations read = readVariations(fvar(c.shape).view());
    // Fatal, because the checks below index the first instance.
    ASSERT_EQ(read.axes.size(), c.seen.axes);
    ASSERT_EQ(read.instances.size(), c.seen.instances);
    if (c.seen.instances > 0) {
      EXPECT_EQ(read.instances[0].postScriptNameId.has_value(), c.seen.postScriptNames);
      EXPECT_EQ(read.instances[0].coordinates.size(), c.shape.axisCount);
    }
  }
}

TEST(FvarTable, FieldsOfAxesAndInstances) {
  Variations read = readVariations(fvar({}).view());
  ASSERT_EQ(read.axes.size(), 2u);
  EXPECT_EQ(read.axes[0].tag, sfnt::sfntTag("wght"));
  // Limits stay raw 16.16 values, so 100 is expected as 100 * 65536 = 6553600.
  EXPECT_EQ(read.axes[0].min, 100 << 16);
  EXPECT_EQ(read.axes[0].defaultValue, 400 << 16);
  EXPECT_EQ(read.axes[0].max, 900 << 16);
  EXPECT_FALSE(read.axes[0].hidden);
  EXPECT_EQ(read.axes[0].nameId, 256);
  EXPECT_TRUE(read.axes[1].hidden);
  ASSERT_EQ(read.instances.size(), 2u);
  EXPECT_EQ(read.instances[0].subfamilyNameId, 258);
  EXPECT_EQ(read.instances[0].postScriptNameId, 259);
  EXPECT_EQ(read.instances[0].coordinates, (std::vector<std::int32_t>{100 << 16, 50 << 16}));
  EXPECT_EQ(read.instances[1].postScriptNameId, std::nullopt);  // 0xFFFF
  EXPECT_EQ(read.instances[1].coordinates, (std::vector<std::int32_t>{900 << 16, 200 << 16}));
}

}  // namespace
}  // namespace vlet::details
