/*
 * Checks NameReader on tables written by nameTable, on one written by hand so that 2000 records
 * can share a text, and on real font files, where fontset::findName gives the expected answer.
 * nameTable lays out records in the order given, with their texts and language tags behind them. A
 * reader keeps only a view of its table, so the table's bytes have to live as long as the reader
 * is used.
 */
#include "face_details/name_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "face_details/face_details.h"
#include "face_details/testing/table_bytes.h"
#include "fontset/name_table.h"
#include "sfnt/layout.h"

namespace vlet::details {
namespace {

using testing::TableBytes;

struct Name {
  std::uint16_t platform;
  std::uint16_t encoding;
  std::uint16_t language;
  std::uint16_t nameId;
  std::u16string text;  // UTF-16, or bytes for the Macintosh platform
};

// A 'name' table of the records in the given order; language tags make it version 1.
TableBytes nameTable(const std::vector<Name>& names, const std::vector<std::u16string>& tags = {},
                     std::optional<std::uint16_t> claimedCount = std::nullopt) {
  TableBytes strings;
  TableBytes records;
  for (const Name& n : names) {
    std::size_t start = strings.size();
    // Macintosh text is one byte per character, so u"Caf\x8E" becomes four bytes, the last one
    // 0x8E; the other platforms get two bytes per UTF-16 unit.
    if (n.platform == 1) {
      for (char16_t c : n.text) strings.tag(std::string(1, static_cast<char>(c)));
    } else {
      strings.utf16(n.text);
    }
    records.u16(n.platform).u16(n.encoding).u16(n.language).u16(n.nameId)
        .u16(static_cast<std::uint16_t>(strings.size() - start))
        .u16(static_cast<std::uint16_t>(start));
  }
  TableBytes tagRecords;
  if (!tags.empty()) tagRecords.u16(static_cast<std::uint16_t>(tags.size()));
  for (const std::u16string& tag : tags) {
    tagRecords.u16(static_cast<std::uint16_t>(2 * tag.size()))
        .u16(static_cast<std::uint16_t>(strings.size()));
    strings.utf16(tag);
  }
  TableBytes table;
  // The storage offset is worked out from the records really written, not from claimedCount, so a
  // false count leaves the texts where the reader looks for them.
  table.u16(tags.empty() ? 0 : 1)
      .u16(claimedCount.value_or(static_cast<std::uint16_t>(names.size())))
      .u16(static_cast<std::uint16_t>(6 + records.size() + tagRecords.size()));
  return table.append(records).append(tagRecords).append(strings);
}

constexpr std::uint16_t kEnglish = 0x0409;
constexpr std::uint16_t kGerman = 0x0407;
constexpr std::uint16_t kJapanese = 0x0411;

TEST(NameReader, PicksTheRecordAsTheListDoes) {
  struct Case {
    const char* name;
    std::vector<Name> names;
    std::optional<std::string> family;
  };
  // In the first four cases the expected record stands last, so taking the first one with the ID
  // would fail. An empty text is a found name: the result is "" and not nullopt.
  const Case cases[] = {
      {"Windows US English first",
       {{1, 0, 0, 1, u"Mac"}, {3, 1, kGerman, 1, u"Deutsch"}, {3, 1, kEnglish, 1, u"English"}},
       "English"},
      {"any Windows Unicode language next", {{0, 3, 0, 1, u"Unicode"}, {3, 1, kGerman, 1, u"Deutsch"}},
       "Deutsch"},
      {"then Macintosh Roman English, decoded", {{0, 3, 0, 1, u"Unicode"}, {1, 0, 0, 1, u"Caf\x8E"}},
       "Caf\xC3\xA9"},
      {"then the Unicode platform", {{1, 0, 2, 1, u"Mac German"}, {0, 4, 0, 1, u"Unicode"}},
       "Unicode"},
      {"nothing else", {{1, 0, 2, 1, u"Mac German"}, {3, 2, kEnglish, 2, u"Other ID"}},
       std::nullopt},
      {"empty text still counts", {{3, 1, kEnglish, 1, u""}, {3, 1, kGerman, 1, u"x"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NameReader(nameTable(c.names).view()).name(1), c.family);
  }
}

TEST(NameReader, LeavesOutWhatLiesOutsideTheTable) {
  TableBytes table = nameTable({{3, 1, kEnglish, 1, u"Family"}, {3, 1, kEnglish, 4, u"Full"}});
  // The last record's text lost its last byte: that record is gone, the first is kept.
  TableBytes cut = table;
  // Full takes the last 8 bytes of the 50-byte table (6 + 2 * 12 + 12 + 8), so at 49 bytes its
  // text ends one byte past the table.
  cut.resize(table.size() - 1);
  EXPECT_EQ(NameReader(cut.view()).name(1), "Family");
  EXPECT_EQ(NameReader(cut.view()).name(4), std::nullopt);
  // A count past the record array keeps the records that fit.
  TableBytes counted = nameTable({{3, 1, kEnglish, 1, u"Family"}}, {}, 0xFFFF);
  // The reader goes on past the one real record and takes the 12 bytes of the text Family for a
  // second: ID 0x69, length 0x6C, offset 0x79. That text would start at 18 + 121 = 139, past the
  // table's 30 bytes, so it is skipped, and the third record ends the loop.
  EXPECT_EQ(NameReader(counted.view()).name(1), "Family");
  EXPECT_EQ(NameReader(TableBytes{}.u16(0).u16(1).view()).name(1), std::nullopt);
}

TEST(NameReader, LocalizedFamilies) {
  using Families = std::map<std::string, std::string>;
  struct Case {
    const char* name;
    std::vector<Name> names;
    std::vector<std::u16string> tags;
    Families families;
  };
  // 0x8001 is index 1 in the tag list, 0x8002 is past a list of two, and a version 0 table has no
  // list, which leaves 0x8000 without a tag. ID 16 is read before ID 1, so en-US gets Sans, while
  // German has only its ID 1 name.
  const Case cases[] = {
      {"Windows languages by their tags",
       {{3, 1, kEnglish, 1, u"Sans"}, {3, 1, kGerman, 1, u"Sans DE"}, {3, 10, kJapanese, 1, u"Sans JA"}},
       {},
       {{"de-DE", "Sans DE"}, {"en-US", "Sans"}, {"ja-JP", "Sans JA"}}},
      {"typographic family over family, per language",
       {{3, 1, kEnglish, 1, u"Sans Bold"}, {3, 1, kEnglish, 16, u"Sans"}, {3, 1, kGerman, 1, u"Sans Fett"}},
       {},
       {{"de-DE", "Sans Fett"}, {"en-US", "Sans"}}},
      {"language-tag records as written",
       {{3, 1, 0x8001, 1, u"Zwei"}, {0, 4, 0x8000, 16, u"Eins"}, {3, 1, 0x8002, 1, u"Drei"}},
       {u"nds", u"de-CH-1901"},
       {{"de-CH-1901", "Zwei"}, {"nds", "Eins"}}},
      {"first record of a tag counts",
       {{3, 1, kEnglish, 1, u"First"}, {3, 10, kEnglish, 1, u"Second"}}, {}, {{"en-US", "First"}}},
      {"left out: Macintosh, unknown Windows IDs, Unicode without a tag, other encodings",
       {{1, 0, 0, 1, u"Mac"}, {3, 1, 0x0430, 1, u"Unknown"}, {0, 3, 0, 1, u"Unicode"},
        {3, 2, kGerman, 1, u"ShiftJIS"}},
       {},
       {}},
      {"language-tag IDs in a version 0 table", {{3, 1, 0x8000, 1, u"Tagged"}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NameReader(nameTable(c.names, c.tags).view()).localizedFamilies(), c.families);
  }
}

// Thousands of name IDs sharing one long text give out no more than the budget in all.
TEST(NameReader, GivesOutNoMoreTextThanItsBudget) {
  // 60000 bytes as UTF-16, which still fits the 16-bit length field. The budget of 4194304 bytes
  // covers 69 such texts (4140000); the 70th finds 54304 left and uses up the budget, so later IDs
  // get nothing.
  std::u16string longText(30000, u'x');
  TableBytes strings;
  strings.utf16(longText);
  TableBytes table;
  const std::uint16_t count = 2000;
  table.u16(0).u16(count).u16(static_cast<std::uint16_t>(6 + 12 * count));
  for (std::uint16_t id = 0; id < count; ++id) {
    table.u16(3).u16(1).u16(kEnglish).u16(id).u16(static_cast<std::uint16_t>(strings.size())).u16(0);
  }
  table.append(strings);
  NameReader reader(table.view());
  std::size_t given = 0;
  for (std::uint16_t id = 0; id < count; ++id) given += reader.name(id).value_or("").size();
  // A reader that gave nothing would meet the upper bound too. The budget counts the records'
  // UTF-16 bytes, and x takes one byte in UTF-8, so given ends at 69 * 30000 = 2070000.
  EXPECT_GT(given, 0u);
  EXPECT_LE(given, kNameTextBudget);
}

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same pick as the list's own name reading, on every committed font's name table.
TEST(NameReader, AgreesWithTheListsReadingOnTheTestFonts) {
  for (const auto& entry : std::filesystem::directory_iterator(VLET_TEST_FONTS)) {
    if (entry.path().extension() == ".py" || entry.path().extension() == ".md") continue;
    std::vector<std::uint8_t> file = fileBytes(entry.path());
    BytesTableSource source(file, 0);
    auto table = source.table(sfnt::sfntTag("name"));
    if (!table) continue;
    NameReader reader(*table);
    // IDs from 256 up are the font's own, such as axis and instance names, so the range goes
    // beyond the predefined ones. All 300 lookups draw on the one reader's budget.
    for (std::uint16_t id = 0; id < 300; ++id) {
      SCOPED_TRACE(entry.path().filename().string() + " name " + std::to_string(id));
      EXPECT_EQ(reader.name(id), fontset::findName(*table, id));
    }
  }
}

}  // namespace
}  // namespace vlet::details
