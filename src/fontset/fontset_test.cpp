// The built library against the committed test fonts, hostile bytes and several threads.
#include "fontset/fontset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fontset/face_metadata.h"
#include "fontset/fontset_owners.h"
#include "fontset/testing/test_fonts.h"
#include "fontset/testing/under_wine.h"
#include "sfnt/big_endian.h"
#include "sfnt/layout.h"
#include "testing/sfnt_builder.h"

namespace {

namespace sfnt = vlet::sfnt;
using sfnt::Bytes;
using SetOwner = vlet::FontSetOwner;
using FaceOwner = vlet::TypefaceOwner;
using StringOwner = vlet::FontStringOwner;

std::string fixture(const std::string& name) { return vlet::fontset::testFontBytes(name); }

SetOwner open(const std::string& bytes) {
  return SetOwner(openFontSet(bytes.data(), bytes.size()));
}

std::optional<std::string> take(char* text) {
  StringOwner owned(text);
  if (!owned) return std::nullopt;
  return std::string(owned.get());
}

// What one face reports; a null name is nullopt.
using FaceReport = vlet::fontset::FaceMetadata;

std::optional<FaceReport> report(FontSetHandle set, std::uint64_t index) {
  FaceOwner face(getTypeface(set, index));
  if (!face) return std::nullopt;
  FaceReport result;
  result.postScriptName = take(getFontPostscriptName(face.get()));
  result.familyName = take(getFontFamilyName(face.get()));
  result.weight = getFontWeight(face.get());
  result.width = getFontWidth(face.get());
  result.slant = getFontItalic(face.get());
  return result;
}

// Every face of the set, or nothing when it does not open.
std::optional<std::vector<std::optional<FaceReport>>> reportAll(const std::string& bytes) {
  SetOwner set = open(bytes);
  if (!set) return std::nullopt;
  std::vector<std::optional<FaceReport>> faces;
  for (std::int32_t i = 0; i < getTypefaceCount(set.get()); ++i) {
    faces.push_back(report(set.get(), i));
  }
  return faces;
}

using vlet::fontset::faceRecord;

TEST(FontSetTest, ReadsEveryFixture) {
  std::vector<std::string> listed;
  for (const vlet::fontset::TestFont& font : vlet::fontset::testFonts()) {
    SCOPED_TRACE(font.file);
    listed.push_back(font.file);
    EXPECT_EQ(reportAll(fixture(font.file)), vlet::fontset::expectedFaces(font));
  }
  // A font added to the folder without its records would go unchecked.
  std::ranges::sort(listed);
  EXPECT_EQ(listed, vlet::fontset::committedTestFonts());
}

TEST(FontSetTest, RefusesFaceIndexesOutsideTheSet) {
  std::string bytes = fixture("trio.ttc");
  SetOwner set = open(bytes);
  ASSERT_TRUE(set);
  ASSERT_EQ(getTypefaceCount(set.get()), 3);
  for (std::uint64_t index : {std::uint64_t{3}, std::uint64_t{0x10000}, UINT64_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(FaceOwner(getTypeface(set.get(), index)), nullptr);
  }
}

TEST(FontSetTest, KeepsItsOwnCopyOfTheBytes) {
  std::string bytes = fixture("trio.ttc");
  SetOwner set = open(bytes);
  ASSERT_TRUE(set);
  bytes.assign(bytes.size(), '\0');
  bytes = std::string();
  EXPECT_EQ(report(set.get(), 2), faceRecord("FixtureTrio-Bold", "Fixture Trio", 700));
}

// A collection whose middle face points past the end of the file: the faces after the damaged
// one still read, from the set's own copy, once the caller's bytes are gone.
TEST(FontSetTest, ReadsTheFacesAfterADamagedOne) {
  std::string bytes = fixture("trio.ttc");
  vlet::testkit::setFaceOffsetTable(bytes, 1, 0x7F7F7F7F);
  SetOwner set = open(bytes);
  ASSERT_TRUE(set);
  bytes.assign(bytes.size(), '\0');
  bytes = std::string();
  ASSERT_EQ(getTypefaceCount(set.get()), 3);
  EXPECT_EQ(report(set.get(), 0), faceRecord("FixtureTrio-Light", "Fixture Trio", 300));
  EXPECT_EQ(report(set.get(), 1), std::nullopt);
  EXPECT_EQ(report(set.get(), 2), faceRecord("FixtureTrio-Bold", "Fixture Trio", 700));
}

// A collection's header names each face's offset table: faces named in another order, or more
// than once, read as the faces they name, also after a damaged one. The cases rewrite trio.ttc's
// three offsets in place.
TEST(FontSetTest, ReadsEachFaceFromTheOffsetTableTheHeaderNames) {
  using Faces = std::vector<std::optional<FaceReport>>;
  const std::string trio = fixture("trio.ttc");
  constexpr int kPastTheEnd = -1;
  const FaceReport light = faceRecord("FixtureTrio-Light", "Fixture Trio", 300);
  const FaceReport regular = faceRecord("FixtureTrio-Regular", "Fixture Trio", 400);
  const FaceReport bold = faceRecord("FixtureTrio-Bold", "Fixture Trio", 700);
  struct Case {
    std::vector<int> tables;  // for each face, which of trio's offset tables it names
    std::optional<Faces> faces;
  };
  const Case cases[] = {
      {{2, 0, 1}, Faces{bold, light, regular}},
      {{0, 0, 0}, Faces{light, light, light}},
      {{1, 2, 1}, Faces{regular, bold, regular}},
      {{2, kPastTheEnd, 2}, Faces{bold, std::nullopt, bold}},
      {{1, kPastTheEnd, kPastTheEnd}, Faces{regular, std::nullopt, std::nullopt}},
      {{kPastTheEnd, 0, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.tables));
    std::string bytes = trio;
    for (std::uint32_t face = 0; face < c.tables.size(); ++face) {
      const int table = c.tables[face];
      vlet::testkit::setFaceOffsetTable(
          bytes, face,
          table == kPastTheEnd ? 0x7F7F7F7F
                               : vlet::testkit::faceOffsetTable(sfnt::bytesOf(trio),
                                                                static_cast<std::uint32_t>(table)));
    }
    EXPECT_EQ(reportAll(bytes), c.faces);
  }
}

TEST(FontSetTest, SetsOnDistinctThreadsDoNotDisturbEachOther) {
  const std::string sans = fixture("sans-regular.ttf");
  const std::string trio = fixture("trio.ttc");
  const auto wantSans = reportAll(sans);
  const auto wantTrio = reportAll(trio);
  ASSERT_TRUE(wantSans && wantTrio);
  constexpr int kThreads = 4;
  constexpr int kRounds = 20;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        if (reportAll(sans) != wantSans) ++mismatches[t];
        if (reportAll(trio) != wantTrio) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

// The bytes of every table tagged tag, in every face of font, as [begin, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> tablesTagged(const std::string& font,
                                                              std::uint32_t tag) {
  const Bytes bytes = sfnt::bytesOf(font);
  std::vector<std::pair<std::size_t, std::size_t>> tables;
  for (std::uint32_t at : vlet::testkit::faceOffsetTables(bytes)) {
    for (const sfnt::TableRecord& record : vlet::testkit::tableRecordsOf(bytes, at)) {
      if (record.tag != tag) continue;
      tables.emplace_back(record.offset, std::size_t{record.offset} + record.length);
    }
  }
  return tables;
}

// Damaged copies of real fonts: every byte flipped in a few ways, and every truncation. Any
// outcome is fine except a crash, a hang or a bad read (the latter shows under sanitizers).
// DirectWrite under Wine crashes making a face whose family name it can read but whose
// subfamily name it cannot (it reads through a null list of face names), so under Wine the
// bytes of 'name' tables are left whole; every other byte is still damaged, and every
// truncation made.
TEST(FontSetTest, MutatedFontsNeverCrash) {
  for (const char* file :
       {"sans-regular.ttf", "serif-italic.otf", "cff-no-postscript.otf", "trio.ttc"}) {
    SCOPED_TRACE(file);
    const std::string original = fixture(file);
    const auto kept = vlet::fontset::runsUnderWine()
                          ? tablesTagged(original, vlet::fontset::sfntTag("name"))
                          : std::vector<std::pair<std::size_t, std::size_t>>{};
    ASSERT_EQ(kept.empty(), !vlet::fontset::runsUnderWine());
    for (std::size_t at = 0; at < original.size(); ++at) {
      (void)reportAll(original.substr(0, at));
      const bool isKept = std::ranges::any_of(
          kept, [at](const auto& table) { return table.first <= at && at < table.second; });
      if (isKept) continue;
      for (unsigned char value : {0x00, 0xFF, 0x80}) {
        std::string damaged = original;
        damaged[at] = static_cast<char>(value == 0x80 ? damaged[at] ^ 0x80 : value);
        (void)reportAll(damaged);
      }
    }
  }
}

}  // namespace
