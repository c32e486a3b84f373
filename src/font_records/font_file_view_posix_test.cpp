#include "font_records/font_file_view_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/file.h"
#include "font_records/testing/part_reading_check.h"
#include "sfnt/big_endian.h"
#include "sfnt/layout.h"
#include "testing/sfnt_builder.h"
#include "testing/temp_dir.h"

namespace vlet::records {
namespace {

namespace fs = std::filesystem;
using sfnt::sfntTag;

// Far enough apart that each table is read on its own, and each table left unread (outlines,
// metrics) is left to the filler.
constexpr std::size_t kSpread = 16 * 1024;

std::string readFixture(const std::string& name) {
  auto bytes = readWholeFile(std::string(VLET_TEST_FONTS) + "/" + name);
  EXPECT_TRUE(bytes) << bytes.error().text;
  return bytes ? *bytes : std::string();
}

// The record of tag in a single font's directory.
sfnt::TableRecord recordOf(const std::string& font, std::uint32_t tag) {
  return testkit::tableRecordOf(sfnt::bytesOf(font), 0, tag);
}

std::uint32_t offsetOf(const std::string& font, std::uint32_t tag) {
  return recordOf(font, tag).offset;
}

// A single font with its tables stored kSpread bytes apart, in their order in the file.
std::string spreadOut(const std::string& font) {
  return testkit::buildFont(testkit::fontOf(sfnt::bytesOf(font)), {.gapBeforeEachTable = kSpread});
}

// CFF's INDEX and DICT encodings (Adobe Technical Note #5176), as far as the test fonts use them.
std::size_t byteAt(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes.at(at));
}

// Where the INDEX that starts at `at` ends.
std::size_t cffIndexEnd(const std::string& cff, std::size_t at) {
  const std::size_t count = byteAt(cff, at) << 8 | byteAt(cff, at + 1);
  if (count == 0) return at + 2;
  const std::size_t offsetSize = byteAt(cff, at + 2);
  std::size_t last = 0;
  for (std::size_t i = 0; i < offsetSize; ++i)
    last = last << 8 | byteAt(cff, at + 3 + count * offsetSize + i);
  return at + 3 + (count + 1) * offsetSize + last - 1;
}

// A DICT operand as a 3-byte integer, the one encoding of the offsets here that has the same
// length for every value and that FreeType takes as signed.
std::string cffOffset(std::int32_t value) {
  if (value < INT16_MIN || value > INT16_MAX) ADD_FAILURE() << "no 16-bit offset: " << value;
  return {'\x1C', static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// The Top DICT with every offset it holds (charset, Encoding, CharStrings, Private, FDArray,
// FDSelect) moved by shift, but the charset's by charsetShift, each written as a 3-byte integer.
std::string cffTopDictMoved(const std::string& dict, std::int32_t shift,
                            std::int32_t charsetShift) {
  std::string moved;
  std::vector<std::pair<std::string, std::int32_t>> operands;
  for (std::size_t at = 0; at < dict.size();) {
    const std::size_t b0 = byteAt(dict, at);
    if (b0 <= 21) {
      const std::size_t op = b0 == 12 ? 1200 + byteAt(dict, at + 1) : b0;
      const bool offsetOperand =
          op == 15 || op == 16 || op == 17 || op == 18 || op == 1236 || op == 1237;
      for (std::size_t i = 0; i < operands.size(); ++i) {
        auto& [raw, value] = operands[i];
        // Charsets 0 to 2 and encodings 0 and 1 are predefined, no offsets; of Private's two
        // operands the second is the offset.
        const bool predefined = (op == 15 && value <= 2) || (op == 16 && value <= 1);
        const bool isOffset = offsetOperand && !predefined && (op != 18 || i == 1);
        const std::int32_t by = op == 15 ? charsetShift : shift;
        moved += isOffset ? cffOffset(value + by) : raw;
      }
      operands.clear();
      const std::size_t length = b0 == 12 ? 2 : 1;
      moved += dict.substr(at, length);
      at += length;
      continue;
    }
    std::size_t length = 1;
    std::int32_t value = 0;
    if (b0 >= 32 && b0 <= 246) {
      value = static_cast<std::int32_t>(b0) - 139;
    } else if (b0 >= 247 && b0 <= 250) {
      length = 2;
      value = static_cast<std::int32_t>((b0 - 247) * 256 + byteAt(dict, at + 1) + 108);
    } else if (b0 >= 251 && b0 <= 254) {
      length = 2;
      value = -static_cast<std::int32_t>((b0 - 251) * 256 + byteAt(dict, at + 1) + 108);
    } else if (b0 == 28) {
      length = 3;
      value = static_cast<std::int16_t>(byteAt(dict, at + 1) << 8 | byteAt(dict, at + 2));
    } else if (b0 == 29) {
      length = 5;
      value = static_cast<std::int32_t>(sfnt::readU32(sfnt::bytesOf(dict), at + 1).value_or(0));
    } else if (b0 == 30) {
      // A real number: nibbles up to the one that is 0xF.
      while ((byteAt(dict, at + length - 1) & 0x0F) != 0x0F &&
             (byteAt(dict, at + length - 1) & 0xF0) != 0xF0)
        ++length;
    }
    operands.emplace_back(dict.substr(at, length), value);
    at += length;
  }
  return moved;
}

// The single font with its 'CFF ' table rewritten so that what follows the INDEXes at its start
// (charset, CharStrings, Private) lies gap bytes further on, appended at the end of the file,
// and its record claiming claimedLength bytes (0: its real length). With charsetLeftBehind, the
// Top DICT points at the charset where the table lay before, in bytes no record covers.
std::string withCffDataMovedOn(const std::string& font, std::size_t gap,
                               std::uint32_t claimedLength, bool charsetLeftBehind) {
  const sfnt::TableRecord record = recordOf(font, sfntTag("CFF "));
  const std::string cff = font.substr(record.offset, record.length);
  const std::size_t names = byteAt(cff, 2);
  const std::size_t topDicts = cffIndexEnd(cff, names);
  const std::size_t strings = cffIndexEnd(cff, topDicts);
  const std::size_t data = cffIndexEnd(cff, cffIndexEnd(cff, strings));
  // One Top DICT, after the INDEX's count, offset size and two offsets.
  const std::size_t dictBegin = topDicts + 3 + 2 * byteAt(cff, topDicts + 2);
  const std::string dict = cff.substr(dictBegin, strings - dictBegin);
  const std::size_t movedDictSize = cffTopDictMoved(dict, 0, 0).size();
  const auto shift = static_cast<std::int32_t>(gap + (7 + movedDictSize) - (strings - topDicts));
  std::string rewritten = font;
  rewritten.append((4 - rewritten.size() % 4) % 4, '\0');
  const std::int32_t charsetShift =
      charsetLeftBehind
          ? static_cast<std::int32_t>(record.offset) - static_cast<std::int32_t>(rewritten.size())
          : shift;
  const std::string movedDict = cffTopDictMoved(dict, shift, charsetShift);
  std::string index("\x00\x01\x02\x00\x01\x00\x00", 7);
  index[5] = static_cast<char>((movedDict.size() + 1) >> 8);
  index[6] = static_cast<char>((movedDict.size() + 1) & 0xFF);
  const std::string moved = cff.substr(0, topDicts) + index + movedDict +
                            cff.substr(strings, data - strings) + std::string(gap, '\0') +
                            cff.substr(data);
  const auto end = static_cast<std::uint32_t>(rewritten.size());
  testkit::changeRecordOf(rewritten, 0, sfntTag("CFF "), [&](sfnt::TableRecord& cffRecord) {
    cffRecord.offset = end;
    cffRecord.length =
        claimedLength != 0 ? claimedLength : static_cast<std::uint32_t>(moved.size());
  });
  return rewritten + moved;
}

class PartReadingTest : public testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    return dir_.write(name, bytes).string();
  }

  // Reading the font by its parts gives what reading it whole gives.
  void expectSameAsWhole(const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    auto check = checkPartReading(write("font.ttf", bytes));
    ASSERT_TRUE(check) << check.error().text;
    EXPECT_EQ(check->withZeros, check->whole);
    EXPECT_EQ(check->withOnes, check->whole);
    EXPECT_EQ(check->withLeftovers, check->whole);
  }

  const testkit::TempDir dir_{"parts"};
};

TEST_F(PartReadingTest, EveryTestFontReadsAsWhole) {
  for (const auto& entry : fs::directory_iterator(VLET_TEST_FONTS)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".py") || name.ends_with(".md")) continue;
    expectSameAsWhole(name, readFixture(name));
  }
}

TEST_F(PartReadingTest, SpreadOutFontsLeaveOutlinesAndMetricsUnread) {
  for (const char* name : {"sans-regular.ttf", "no-os2.ttf"}) {
    const std::string spread = spreadOut(readFixture(name));
    const std::string path = write(name, spread);
    auto check = checkPartReading(path);
    ASSERT_TRUE(check) << check.error().text;
    EXPECT_EQ(check->withZeros, check->whole);
    EXPECT_EQ(check->withOnes, check->whole);
    EXPECT_EQ(check->withLeftovers, check->whole);
    EXPECT_TRUE(check->whole.starts_with("ok\n")) << check->whole;
    // Only the directory and the tables opening reads, with what follows each.
    EXPECT_LT(check->bytesRead, 16 * 1024u) << name;
    EXPECT_GT(check->size, 100 * 1024u) << name;
    const std::uint32_t glyphs = offsetOf(spread, sfntTag("glyf"));
    std::vector<std::byte> layout(spread.size(), std::byte{0xAA});
    auto file = File::openReadOnly(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(readPartsFreeTypeOpens(*file, layout));
    EXPECT_EQ(layout[glyphs], std::byte{0xAA}) << "the outlines were read";
    EXPECT_EQ(static_cast<char>(layout[offsetOf(spread, sfntTag("name"))]),
              spread[offsetOf(spread, sfntTag("name"))]);
  }
}

// What FreeType reads of a CFF table depends on offsets inside it, so a font holding one is read
// whole however far apart its tables lie.
TEST_F(PartReadingTest, SpreadOutCffFontsAreReadWhole) {
  for (const char* name : {"serif-italic.otf", "cff-no-postscript.otf"}) {
    auto check = checkPartReading(write(name, spreadOut(readFixture(name))));
    ASSERT_TRUE(check) << check.error().text;
    EXPECT_TRUE(check->whole.starts_with("ok\n")) << check->whole;
    EXPECT_EQ(check->withZeros, check->whole);
    EXPECT_EQ(check->bytesRead, check->size) << name;
  }
}

TEST_F(PartReadingTest, DamagedFontsAreAcceptedAndRefusedAsWhole) {
  struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
  };
  auto setLength = [](std::uint32_t tag, std::uint32_t length) {
    return [tag, length](std::string& font) {
      testkit::changeRecordOf(font, 0, tag,
                              [&](sfnt::TableRecord& record) { record.length = length; });
    };
  };
  auto rename = [](std::uint32_t tag) {
    return [tag](std::string& font) {
      testkit::changeRecordOf(font, 0, tag,
                              [](sfnt::TableRecord& record) { record.tag = sfntTag("zzzz"); });
    };
  };
  const std::vector<Damage> damages{
      {"truncated in the directory", [](std::string& font) { font.resize(40); }},
      {"truncated in 'name'",
       [](std::string& font) { font.resize(offsetOf(font, sfntTag("name")) + 10); }},
      {"truncated in the outlines",
       [](std::string& font) { font.resize(offsetOf(font, sfntTag("glyf")) + 10); }},
      {"'name' runs past the end", setLength(sfntTag("name"), 0x7FFFFFF0)},
      {"'OS/2' starts past the end",
       [](std::string& font) {
         const auto past = static_cast<std::uint32_t>(font.size() + 64);
         testkit::changeRecordOf(font, 0, sfntTag("OS/2"), [&](auto& os2) { os2.offset = past; });
       }},
      {"'maxp' claims fewer bytes than its version has", setLength(sfntTag("maxp"), 6)},
      {"'OS/2' claims fewer bytes than its version has", setLength(sfntTag("OS/2"), 10)},
      {"'head' claims fewer bytes than it has", setLength(sfntTag("head"), 20)},
      {"no 'hhea'", rename(sfntTag("hhea"))},
      {"no 'maxp'", rename(sfntTag("maxp"))},
      {"no 'loca'", rename(sfntTag("loca"))},
      {"no 'head'", rename(sfntTag("head"))},
      {"'head' zeroed",
       [](std::string& font) {
         std::fill_n(font.begin() + offsetOf(font, sfntTag("head")), 54, '\0');
       }},
      {"a version tag of no sfnt kind",
       [](std::string& font) { testkit::setSfntVersion(font, 0, sfntTag("abcd")); }},
      {"a WOFF tag", [](std::string& font) { testkit::setSfntVersion(font, 0, sfntTag("wOFF")); }},
      {"the 0x00020000 version tag",
       [](std::string& font) { testkit::setSfntVersion(font, 0, sfnt::kOldTrueTypeVersion); }},
      {"65,535 tables claimed", [](std::string& font) { testkit::setTableCount(font, 0, 0xFFFF); }},
  };
  const std::string spread = spreadOut(readFixture("sans-regular.ttf"));
  for (const Damage& damage : damages) {
    std::string font = spread;
    damage.apply(font);
    expectSameAsWhole(damage.name, font);
  }
}

// FreeType follows a CFF table's offsets wherever they point, not only within the length its
// record claims; a record claiming too little must not leave to the filler what they point at.
TEST_F(PartReadingTest, CffTablesWithShortRecordsReadAsWhole) {
  // Far enough past the INDEXes at the table's start to lie past what its record claims, with
  // the bytes read after it, and not to be read with them.
  constexpr std::size_t kGap = 16 * 1024;
  struct Case {
    const char* name;
    std::uint32_t claimedLength;  // 0: the table's real length
    bool charsetLeftBehind = false;
  };
  const std::vector<Case> cases{
      {"the real length", 0},
      {"a byte", 1},
      {"the header", 4},
      {"the INDEXes at the start", 64},
      {"half the table", (kGap + 100) / 2},
      // A negative offset counts back from the table's start, here to bytes opening reads
      // nothing else of.
      {"the real length, the charset before the table", 0, true},
  };
  for (const char* name : {"serif-italic.otf", "cff-no-postscript.otf"}) {
    const std::string spread = spreadOut(readFixture(name));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string font =
          withCffDataMovedOn(spread, kGap, c.claimedLength, c.charsetLeftBehind);
      auto check = checkPartReading(write(name, font));
      ASSERT_TRUE(check) << check.error().text;
      EXPECT_EQ(check->withZeros, check->whole) << name;
      EXPECT_EQ(check->withOnes, check->whole) << name;
      EXPECT_EQ(check->withLeftovers, check->whole) << name;
      if (c.claimedLength == 0) {
        EXPECT_TRUE(check->whole.starts_with("ok\n")) << "no face: " << check->whole;
      }
    }
  }
}

TEST_F(PartReadingTest, EveryByteOfTheDirectoryChangedReadsAsWhole) {
  for (const char* name : {"sans-regular.ttf", "serif-italic.otf"}) {
    const std::string spread = spreadOut(readFixture(name));
    const std::uint16_t count = sfnt::readOffsetTable(sfnt::bytesOf(spread), 0)->tableCount;
    for (std::size_t at = 0; at < sfnt::tableRecordAt(0, count); ++at) {
      for (unsigned char value : {0x00, 0xFF, 0x80}) {
        std::string font = spread;
        font[at] = static_cast<char>(value == 0x80 ? font[at] ^ 0x80 : value);
        expectSameAsWhole(
            std::string(name) + " byte " + std::to_string(at) + " set to " + std::to_string(value),
            font);
      }
    }
  }
}

TEST_F(PartReadingTest, AFileShorterThanItsSizeIsAnError) {
  const std::string path = write("shrunk.ttf", readFixture("sans-regular.ttf"));
  auto file = File::openReadOnly(path);
  ASSERT_TRUE(file);
  // The size as read before the file lost its last bytes.
  std::vector<std::byte> layout(fs::file_size(path) + 100);
  auto read = readPartsFreeTypeOpens(*file, layout);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text, "the file changed while it was read");
}

}  // namespace
}  // namespace vlet::records
