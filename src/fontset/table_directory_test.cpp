// Table directories whose records name tables inside the font, past its end, or so far that
// an offset plus a length wraps around in 32 bits.
#include "fontset/table_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vlet::fontset {
namespace {

using Font = std::vector<std::uint8_t>;

void putU16(Font& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void putU32(Font& out, std::uint32_t value) {
  putU16(out, static_cast<std::uint16_t>(value >> 16));
  putU16(out, static_cast<std::uint16_t>(value));
}

struct Table {
  std::uint32_t offset;
  std::uint32_t length;
};

// A font cut or padded to size bytes, whose offset table at `at` lists tables.
Font fontWith(std::uint32_t at, const std::vector<Table>& tables, std::size_t size) {
  Font font(at, 0);
  putU32(font, 0x00010000);  // TrueType outlines
  putU16(font, static_cast<std::uint16_t>(tables.size()));
  for (int field = 0; field < 3; ++field) putU16(font, 0);
  for (const Table& table : tables) {
    putU32(font, 0x6E616D65);  // 'name'
    putU32(font, 0);           // checksum
    putU32(font, table.offset);
    putU32(font, table.length);
  }
  font.resize(size, 0);
  return font;
}

TEST(TableDirectoryTest, TellsWhetherEveryTableLiesInsideTheFont) {
  struct Case {
    const char* name;
    std::uint32_t at;
    std::vector<Table> tables;
    std::size_t size;
    bool inside;
  };
  const Case cases[] = {
      {"no tables", 0, {}, 12, true},
      {"tables up to the last byte", 0, {{44, 10}, {54, 2}}, 56, true},
      {"an empty table at the end", 0, {{40, 0}}, 40, true},
      {"a directory later in the file", 100, {{10, 20}}, 200, true},
      {"a table one byte too long", 0, {{44, 10}, {54, 3}}, 56, false},
      {"a table starting past the end", 0, {{41, 0}}, 40, false},
      {"an offset and length that wrap around", 0, {{28, 0xFFFFFFF0}}, 40, false},
      {"records cut short", 0, {{28, 1}, {28, 1}}, 40, false},
      {"an offset table cut short", 0, {}, 11, false},
      {"an offset table past the end", 100, {}, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tablesLieInside(fontWith(c.at, c.tables, c.size), c.at), c.inside);
  }
}

}  // namespace
}  // namespace vlet::fontset
