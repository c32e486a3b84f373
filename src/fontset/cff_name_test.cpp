// The FontName read from raw CFF tables, well-formed and damaged.
#include "fontset/cff_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlet::fontset {
namespace {

using Table = std::vector<std::uint8_t>;

// A CFF header of hdrSize bytes and a Name INDEX of names with offsets of offSize bytes; the
// rest of a real CFF table does not matter here.
Table cffTable(const std::vector<std::string>& names, std::uint8_t offSize = 1,
               std::uint8_t hdrSize = 4) {
  Table table = {1, 0, hdrSize, offSize};
  table.resize(hdrSize);
  table.push_back(static_cast<std::uint8_t>(names.size() >> 8));
  table.push_back(static_cast<std::uint8_t>(names.size()));
  table.push_back(offSize);
  std::uint32_t offset = 1;
  auto putOffset = [&] {
    for (int shift = 8 * (offSize - 1); shift >= 0; shift -= 8) {
      table.push_back(static_cast<std::uint8_t>(offset >> shift));
    }
  };
  putOffset();
  for (const std::string& name : names) {
    offset += static_cast<std::uint32_t>(name.size());
    putOffset();
  }
  for (const std::string& name : names) table.insert(table.end(), name.begin(), name.end());
  return table;
}

Table withByte(Table table, std::size_t at, std::uint8_t value) {
  table[at] = value;
  return table;
}

Table cut(Table table, std::size_t size) {
  table.resize(size);
  return table;
}

// With a 4-byte header and one-byte offsets: count at 4, offSize at 6, offsets from 7.
constexpr std::size_t kOffSizeAt = 6;
constexpr std::size_t kFirstOffsetAt = 7;

TEST(CffNameTest, ReadsTheFirstName) {
  struct Case {
    const char* what;
    Table table;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"one name", cffTable({"Fixture-Cff"}), "Fixture-Cff"},
      {"the first of two with two-byte offsets", cffTable({"First", "Second"}, 2), "First"},
      {"four-byte offsets", cffTable({"Wide"}, 4), "Wide"},
      {"a longer header", cffTable({"AfterHeader"}, 1, 9), "AfterHeader"},
      {"no names", cffTable({}), std::nullopt},
      {"offset size 0", withByte(cffTable({"Name"}), kOffSizeAt, 0), std::nullopt},
      {"offset size 5", withByte(cffTable({"Name"}), kOffSizeAt, 5), std::nullopt},
      {"first offset 0", withByte(cffTable({"Name"}), kFirstOffsetAt, 0), std::nullopt},
      {"end before start", withByte(cffTable({"Name"}), kFirstOffsetAt, 9), std::nullopt},
      {"name runs past the table", cut(cffTable({"Name"}), 11), std::nullopt},
      {"offsets run past the table", cut(cffTable({"Name"}), 8), std::nullopt},
      {"header size past the table", withByte(cffTable({"Name"}), 2, 200), std::nullopt},
      {"deleted entry", cffTable({std::string("\0Gone", 5)}), std::nullopt},
      {"not printable ascii", cffTable({"Caf\xE9"}), std::nullopt},
      {"cff2 has no name index", withByte(cffTable({"Name"}), 0, 2), std::nullopt},
      {"no table", Table{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cffFontName(c.table), c.want);
  }
}

}  // namespace
}  // namespace vlet::fontset
