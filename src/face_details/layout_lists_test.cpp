/*
 * Builds a small layout table from a LayoutShape, lets appendLayoutTags read it and compares both
 * tag lists with the expected ones. Apart from the plain first case, a case changes a single field
 * of the default shape, so a failure points at one offset, count, version or cut. The records
 * written stay the same.
 */
#include "face_details/layout_lists.h"

#include <gtest/gtest.h>

#include "face_details/testing/table_bytes.h"

namespace vlet::details {
namespace {

using sfnt::sfntTag;
using testing::TableBytes;

struct LayoutShape {
  std::uint16_t major = 1;
  std::uint16_t scriptListAt = 10;
  // 24: the 10-byte header, a 2-byte count and two 6-byte records. It does not follow scriptCount,
  // so a count of 3 makes bytes 24 to 29 a third script record.
  std::uint16_t featureListAt = 10 + 2 + 2 * 6;
  std::uint16_t scriptCount = 2;
  std::uint16_t featureCount = 3;
  // 0 leaves the table whole.
  std::size_t cutTo = 0;
};

// Scripts latn, DFLT; features kern, liga, kern (a feature appears once per record).
TableBytes layout(const LayoutShape& shape) {
  TableBytes table;
  table.u16(shape.major).u16(0).u16(shape.scriptListAt).u16(shape.featureListAt).u16(0);
  table.u16(shape.scriptCount).tag("latn").u16(0).tag("DFLT").u16(0);
  table.u16(shape.featureCount).tag("kern").u16(0).tag("liga").u16(0).tag("kern").u16(0);
  if (shape.cutTo != 0) table.resize(shape.cutTo);
  return table;
}

TEST(LayoutLists, TagsAsFarAsTheirRecordsLieInside) {
  using Tags = std::vector<std::uint32_t>;
  const Tags scripts = {sfntTag("latn"), sfntTag("DFLT")};
  const Tags features = {sfntTag("kern"), sfntTag("liga"), sfntTag("kern")};
  struct Case {
    const char* name;
    LayoutShape shape;
    Tags scripts;
    Tags features;
  };
  // 44 bytes. One byte less leaves the last feature record, at 38 to 43, incomplete, so its tag is
  // dropped although the tag's own four bytes are still there.
  const std::size_t whole = 10 + 2 + 12 + 2 + 18;
  const Case cases[] = {
      {"as written", {}, scripts, features},
      {"no script list", {.scriptListAt = 0}, {}, features},
      {"no feature list", {.featureListAt = 0}, scripts, {}},
      {"feature count past the table", {.featureCount = 0xFFFF}, scripts, features},
      {"last feature record cut", {.cutTo = whole - 1}, scripts,
       {sfntTag("kern"), sfntTag("liga")}},
      {"script list past the end", {.scriptListAt = 0xFFF0}, {}, features},
      // The script count runs over the feature list: its records are read as scripts.
      {"script count too large", {.scriptCount = 3}, {scripts[0], scripts[1], 0x0003'6B65}, features},
      {"major version 2", {.major = 2}, {}, {}},
      {"header cut", {.cutTo = 7}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tags readScripts;
    Tags readFeatures;
    appendLayoutTags(layout(c.shape).view(), readScripts, readFeatures);
    EXPECT_EQ(readScripts, c.scripts);
    EXPECT_EQ(readFeatures, c.features);
  }
}

}  // namespace
}  // namespace vlet::details
