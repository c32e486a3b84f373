#include "font_records/font_file_view_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/file.h"
#include "font_records/testing/part_reading_check.h"

namespace vlet::records {
namespace {

namespace fs = std::filesystem;

// Far enough apart that each table is read on its own, and each table left unread (outlines,
// metrics) is left to the filler.
constexpr std::size_t kSpread = 16 * 1024;

std::uint32_t be32(const std::string& font, std::size_t at) {
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(font.at(at + i)));
  };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

void putBe32(std::string& font, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) font.at(at + i) = static_cast<char>(value >> (24 - 8 * i));
}

std::string readFixture(const std::string& name) {
  auto bytes = readWholeFile(std::string(VLET_TEST_FONTS) + "/" + name);
  EXPECT_TRUE(bytes) << bytes.error().text;
  return bytes ? *bytes : std::string();
}

// Where the table record of tag lies in a single font's directory.
std::size_t recordOf(const std::string& font, const char (&tag)[5]) {
  const std::size_t count =
      static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (font.compare(record, 4, tag) == 0) return record;
  }
  ADD_FAILURE() << "no table " << tag;
  return 12;
}

std::uint32_t offsetOf(const std::string& font, const char (&tag)[5]) {
  return be32(font, recordOf(font, tag) + 8);
}

// A single font with its tables stored kSpread bytes apart, in their order in the file.
std::string spreadOut(const std::string& font) {
  const std::size_t count =
      static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
  std::vector<std::size_t> records;
  for (std::size_t i = 0; i < count; ++i) records.push_back(12 + 16 * i);
  std::ranges::sort(records, {}, [&](std::size_t record) { return be32(font, record + 8); });
  std::string spread = font.substr(0, 12 + 16 * count);
  for (std::size_t record : records) {
    spread.append(kSpread, '\0');
    putBe32(spread, record + 8, static_cast<std::uint32_t>(spread.size()));
    spread += font.substr(be32(font, record + 8), be32(font, record + 12));
    spread.append((4 - spread.size() % 4) % 4, '\0');
  }
  return spread;
}

class PartReadingTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vlet-parts-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path.string();
  }

  // Reading the font by its parts gives what reading it whole gives.
  void expectSameAsWhole(const std::string& name, const std::string& bytes) {
    SCOPED_TRACE(name);
    auto check = checkPartReading(write("font.ttf", bytes));
    ASSERT_TRUE(check) << check.error().text;
    EXPECT_EQ(check->withZeros, check->whole);
    EXPECT_EQ(check->withOnes, check->whole);
  }

  fs::path dir_;
};

TEST_F(PartReadingTest, EveryTestFontReadsAsWhole) {
  for (const auto& entry : fs::directory_iterator(VLET_TEST_FONTS)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".py") || name.ends_with(".md")) continue;
    expectSameAsWhole(name, readFixture(name));
  }
}

TEST_F(PartReadingTest, SpreadOutFontsLeaveOutlinesAndMetricsUnread) {
  for (const char* name : {"sans-regular.ttf", "serif-italic.otf", "no-os2.ttf"}) {
    const std::string spread = spreadOut(readFixture(name));
    const std::string path = write(name, spread);
    auto check = checkPartReading(path);
    ASSERT_TRUE(check) << check.error().text;
    EXPECT_EQ(check->withZeros, check->whole);
    EXPECT_EQ(check->withOnes, check->whole);
    EXPECT_TRUE(check->whole.starts_with("ok\n")) << check->whole;
    // Only the directory and the tables opening reads, with what follows each.
    EXPECT_LT(check->bytesRead, 16 * 1024u) << name;
    EXPECT_GT(check->size, 100 * 1024u) << name;
    if (std::string(name).ends_with(".ttf")) {
      const std::uint32_t glyphs = offsetOf(spread, "glyf");
      std::vector<std::byte> layout(spread.size(), std::byte{0xAA});
      auto file = File::openReadOnly(path);
      ASSERT_TRUE(file);
      ASSERT_TRUE(readPartsFreeTypeOpens(*file, layout));
      EXPECT_EQ(layout[glyphs], std::byte{0xAA}) << "the outlines were read";
      EXPECT_EQ(static_cast<char>(layout[offsetOf(spread, "name")]),
                spread[offsetOf(spread, "name")]);
    }
  }
}

TEST_F(PartReadingTest, DamagedFontsAreAcceptedAndRefusedAsWhole) {
  struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
  };
  auto setLength = [](const char(&tag)[5], std::uint32_t length) {
    return [&tag, length](std::string& font) { putBe32(font, recordOf(font, tag) + 12, length); };
  };
  auto rename = [](const char(&tag)[5]) {
    return [&tag](std::string& font) { font.replace(recordOf(font, tag), 4, "zzzz"); };
  };
  const std::vector<Damage> damages{
      {"truncated in the directory", [](std::string& font) { font.resize(40); }},
      {"truncated in 'name'", [](std::string& font) { font.resize(offsetOf(font, "name") + 10); }},
      {"truncated in the outlines",
       [](std::string& font) { font.resize(offsetOf(font, "glyf") + 10); }},
      {"'name' runs past the end", setLength("name", 0x7FFFFFF0)},
      {"'OS/2' starts past the end",
       [](std::string& font) {
         putBe32(font, recordOf(font, "OS/2") + 8, static_cast<std::uint32_t>(font.size() + 64));
       }},
      {"'maxp' claims fewer bytes than its version has", setLength("maxp", 6)},
      {"'OS/2' claims fewer bytes than its version has", setLength("OS/2", 10)},
      {"'head' claims fewer bytes than it has", setLength("head", 20)},
      {"no 'hhea'", rename("hhea")},
      {"no 'maxp'", rename("maxp")},
      {"no 'loca'", rename("loca")},
      {"no 'head'", rename("head")},
      {"'head' zeroed",
       [](std::string& font) { std::fill_n(font.begin() + offsetOf(font, "head"), 54, '\0'); }},
      {"a version tag of no sfnt kind", [](std::string& font) { font.replace(0, 4, "abcd"); }},
      {"a WOFF tag", [](std::string& font) { font.replace(0, 4, "wOFF"); }},
      {"the 0x00020000 version tag", [](std::string& font) { putBe32(font, 0, 0x00020000); }},
      {"65,535 tables claimed", [](std::string& font) { font[4] = font[5] = '\xFF'; }},
  };
  const std::string spread = spreadOut(readFixture("sans-regular.ttf"));
  for (const Damage& damage : damages) {
    std::string font = spread;
    damage.apply(font);
    expectSameAsWhole(damage.name, font);
  }
}

TEST_F(PartReadingTest, EveryByteOfTheDirectoryChangedReadsAsWhole) {
  for (const char* name : {"sans-regular.ttf", "serif-italic.otf"}) {
    const std::string spread = spreadOut(readFixture(name));
    const std::size_t count = static_cast<unsigned char>(spread[5]);
    for (std::size_t at = 0; at < 12 + 16 * count; ++at) {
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
