// Choosing a name record from raw 'name' tables, well-formed and damaged.
#include "fontset/name_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlet::fontset {
namespace {

using Table = std::vector<std::uint8_t>;

struct Record {
  std::uint16_t platform;
  std::uint16_t encoding;
  std::uint16_t language;
  std::uint16_t nameId;
  std::string text;  // raw bytes as stored
};

void putU16(Table& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// A format 0 'name' table holding records in the given order.
Table nameTable(const std::vector<Record>& records) {
  Table table;
  putU16(table, 0);
  putU16(table, static_cast<std::uint16_t>(records.size()));
  putU16(table, static_cast<std::uint16_t>(6 + 12 * records.size()));
  std::string storage;
  for (const Record& r : records) {
    for (std::uint16_t field : {r.platform, r.encoding, r.language, r.nameId}) putU16(table, field);
    putU16(table, static_cast<std::uint16_t>(r.text.size()));
    putU16(table, static_cast<std::uint16_t>(storage.size()));
    storage += r.text;
  }
  table.insert(table.end(), storage.begin(), storage.end());
  return table;
}

Table withU16(Table table, std::size_t at, std::uint16_t value) {
  table[at] = static_cast<std::uint8_t>(value >> 8);
  table[at + 1] = static_cast<std::uint8_t>(value);
  return table;
}

Table cut(Table table, std::size_t size) {
  table.resize(size);
  return table;
}

// ASCII text as UTF-16BE.
std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back('\0');
    out.push_back(c);
  }
  return out;
}

constexpr std::uint16_t kFamily = 1;
constexpr std::uint16_t kSubfamily = 2;
// Byte offset of record i's length field.
constexpr std::size_t lengthField(std::size_t i) { return 6 + 12 * i + 8; }
constexpr std::size_t offsetField(std::size_t i) { return 6 + 12 * i + 10; }

TEST(NameTableTest, ChoosesAndDecodesTheRecord) {
  struct Case {
    const char* what;
    Table table;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"windows us english before an earlier windows record",
       nameTable(
           {{3, 1, 0x0407, kFamily, utf16("Deutsch")}, {3, 1, 0x0409, kFamily, utf16("English")}}),
       "English"},
      {"windows us english in any encoding",
       nameTable(
           {{3, 1, 0x0407, kFamily, utf16("Deutsch")}, {3, 5, 0x0409, kFamily, utf16("Wansung")}}),
       "Wansung"},
      {"first windows unicode record before mac roman",
       nameTable({{1, 0, 0, kFamily, "Mac"},
                  {3, 10, 0x0411, kFamily, utf16("Full")},
                  {3, 1, 0x0407, kFamily, utf16("Bmp")}}),
       "Full"},
      {"windows symbol encoding counts as unicode",
       nameTable({{1, 0, 0, kFamily, "Mac"}, {3, 0, 0x0407, kFamily, utf16("Symbol")}}), "Symbol"},
      {"windows legacy encodings are passed over",
       nameTable({{0, 3, 0, kFamily, utf16("Unicode")}, {3, 2, 0x0411, kFamily, "sjis"}}),
       "Unicode"},
      {"mac roman english before the unicode platform",
       nameTable({{0, 3, 0, kFamily, utf16("Unicode")}, {1, 0, 0, kFamily, "Caf\x8e"}}),
       "Caf\u00e9"},
      {"mac roman in another language is passed over", nameTable({{1, 0, 2, kFamily, "Allemand"}}),
       std::nullopt},
      {"unicode platform as the last resort", nameTable({{0, 4, 0, kFamily, utf16("Last")}}),
       "Last"},
      {"other name ids do not count", nameTable({{3, 1, 0x0409, kSubfamily, utf16("Bold")}}),
       std::nullopt},
      {"a record of length zero is present and empty",
       nameTable({{3, 1, 0x0409, kFamily, ""}, {3, 1, 0x0409, kFamily, utf16("Later")}}), ""},
      {"surrogate pairs decode to one code point",
       nameTable({{3, 10, 0x0409, kFamily, std::string("\xD8\x3D\xDE\x00", 4)}}), "\U0001F600"},
      {"a record whose text lies past the table is skipped",
       withU16(nameTable({{3, 1, 0x0409, kFamily, utf16("Lost")},
                          {3, 1, 0x0407, kFamily, utf16("Kept")}}),
               offsetField(0), 0xFFF0),
       "Kept"},
      {"a record whose length runs past the table is skipped",
       withU16(nameTable({{3, 1, 0x0409, kFamily, utf16("Long")},
                          {3, 1, 0x0407, kFamily, utf16("Kept")}}),
               lengthField(0), 0xFFFF),
       "Kept"},
      {"a storage offset past the table hides every record",
       withU16(nameTable({{3, 1, 0x0409, kFamily, utf16("Lost")}}), 4, 0xFFFF), std::nullopt},
      {"a count larger than the table keeps the whole records",
       withU16(nameTable({{3, 1, 0x0409, kFamily, utf16("Whole")}}), 2, 0xFFFF), "Whole"},
      {"a record array cut short ends the search",
       cut(nameTable({{3, 1, 0x0409, kSubfamily, "ab"}, {3, 1, 0x0409, kFamily, "cd"}}), 24),
       std::nullopt},
      {"a header cut short", cut(nameTable({{3, 1, 0x0409, kFamily, utf16("X")}}), 5),
       std::nullopt},
      {"no table at all", Table{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(findName(c.table, kFamily), c.want);
  }
}

}  // namespace
}  // namespace vlet::fontset
