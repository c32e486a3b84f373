// Weight, width and slant from raw OS/2 and head tables.
#include "fontset/style_classes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vlet::fontset {
namespace {

using Table = std::vector<std::uint8_t>;

void setU16(Table& table, std::size_t at, std::uint16_t value) {
  table[at] = static_cast<std::uint8_t>(value >> 8);
  table[at + 1] = static_cast<std::uint8_t>(value);
}

// An OS/2 table of the given size (68 is version 0's shortest, 96 version 4).
Table os2(std::uint16_t weight, std::uint16_t width, std::uint16_t selection,
          std::size_t size = 96) {
  Table table(size);
  if (size >= 8) {
    setU16(table, 4, weight);
    setU16(table, 6, width);
  }
  if (size >= 64) setU16(table, 62, selection);
  return table;
}

Table head(std::uint16_t macStyle) {
  Table table(54);
  setU16(table, 44, macStyle);
  return table;
}

constexpr std::uint16_t kItalic = 1 << 0;
constexpr std::uint16_t kRegular = 1 << 6;
constexpr std::uint16_t kOblique = 1 << 9;
constexpr std::uint16_t kMacBold = 1 << 0;
constexpr std::uint16_t kMacItalic = 1 << 1;
constexpr std::uint16_t kMacBoldItalic = kMacBold | kMacItalic;

TEST(StyleClassesTest, FromOs2AndHead) {
  struct Case {
    const char* what;
    Table os2;
    Table head;
    std::int32_t weight;
    std::int32_t width;
    std::int32_t slant;
  };
  const Case cases[] = {
      {"regular", os2(400, 5, kRegular), head(0), 400, 5, 0},
      {"os2 wins over macStyle", os2(300, 3, kRegular), head(kMacBoldItalic), 300, 3, 0},
      {"weight 1 to 9 as hundreds", os2(7, 9, 0), head(0), 700, 9, 0},
      {"weight 1", os2(1, 1, 0), head(0), 100, 1, 0},
      {"weight above 1000 as it stands", os2(1500, 5, 0), head(0), 1500, 5, 0},
      {"weight 10 as it stands", os2(10, 5, 0), head(0), 10, 5, 0},
      {"weight 0 takes macStyle bold", os2(0, 5, 0), head(kMacBold), 700, 5, 0},
      {"weight 0 without bold", os2(0, 5, 0), head(kMacItalic), 400, 5, 0},
      {"width 0 is normal", os2(400, 0, 0), head(0), 400, 5, 0},
      {"width 10 is normal", os2(400, 10, 0), head(0), 400, 5, 0},
      {"italic bit", os2(400, 5, kItalic), head(0), 400, 5, 1},
      {"oblique bit before italic", os2(400, 5, kOblique | kItalic), head(0), 400, 5, 2},
      {"oblique bit alone", os2(400, 5, kOblique), head(0), 400, 5, 2},
      {"fsSelection italic wins over macStyle", os2(400, 5, 0), head(kMacItalic), 400, 5, 0},
      {"short version 0 table", os2(600, 7, kItalic, 68), head(0), 600, 7, 1},
      {"no os2, macStyle bold italic", Table{}, head(kMacBoldItalic), 700, 5, 1},
      {"no os2, plain macStyle", Table{}, head(0), 400, 5, 0},
      {"os2 ending before fsSelection counts as none", os2(300, 3, 0, 62), head(kMacBold), 700, 5,
       0},
      {"no tables at all", Table{}, Table{}, 400, 5, 0},
      {"head cut before macStyle", Table{}, Table(45, 0xFF), 400, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StyleTables tables{c.os2, c.head};
    EXPECT_EQ(weightClass(tables), c.weight);
    EXPECT_EQ(widthClass(tables), c.width);
    EXPECT_EQ(slantClass(tables), c.slant);
  }
}

}  // namespace
}  // namespace vlet::fontset
