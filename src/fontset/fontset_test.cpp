// The built library against the committed test fonts, hostile bytes and several threads.
#include "fontset/fontset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/file.h"
#include "fontset/fontset_owners.h"

namespace {

using SetOwner = vlet::FontSetOwner;
using FaceOwner = vlet::TypefaceOwner;
using StringOwner = vlet::FontStringOwner;

std::string fixture(const std::string& name) {
  auto bytes = vlet::readWholeFile(std::string(VLET_TEST_FONTS) + "/" + name);
  EXPECT_TRUE(bytes.has_value()) << bytes.error().text;
  return bytes.value_or("");
}

SetOwner open(const std::string& bytes) {
  return SetOwner(openFontSet(bytes.data(), bytes.size()));
}

std::optional<std::string> take(char* text) {
  StringOwner owned(text);
  if (!owned) return std::nullopt;
  return std::string(owned.get());
}

// What one face reports; a null name is nullopt.
struct FaceReport {
  std::optional<std::string> postScript;
  std::optional<std::string> family;
  std::int32_t weight;
  std::int32_t width;
  std::int32_t slant;
  bool operator==(const FaceReport&) const = default;
};

void PrintTo(const FaceReport& r, std::ostream* out) {
  *out << "{" << r.postScript.value_or("(null)") << ", " << r.family.value_or("(null)") << ", "
       << r.weight << ", " << r.width << ", " << r.slant << "}";
}

std::optional<FaceReport> report(FontSetHandle set, std::uint64_t index) {
  FaceOwner face(getTypeface(set, index));
  if (!face) return std::nullopt;
  FaceReport result;
  result.postScript = take(getFontPostscriptName(face.get()));
  result.family = take(getFontFamilyName(face.get()));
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

FaceReport face(const char* postScript, const char* family, std::int32_t weight,
                std::int32_t width = 5, std::int32_t slant = 0) {
  auto name = [](const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
  };
  return {name(postScript), name(family), weight, width, slant};
}

TEST(FontSetTest, ReadsEveryFixture) {
  using Faces = std::vector<std::optional<FaceReport>>;
  struct Case {
    const char* file;
    std::optional<Faces> faces;  // nullopt: the set does not open
  };
  const Case cases[] = {
      {"sans-regular.ttf", Faces{face("FixtureSans-Regular", "Fixture Sans", 400)}},
      {"sans-bold.ttf", Faces{face("FixtureSans-Bold", "Fixture Sans", 700)}},
      {"serif-italic.otf", Faces{face("FixtureSerif-Italic", "Fixture Serif", 400, 5, 1)}},
      {"cff-no-postscript.otf", Faces{face("FixtureCff-FromCffTable", "Fixture CFF", 400)}},
      {"trio.ttc", Faces{face("FixtureTrio-Light", "Fixture Trio", 300),
                         face("FixtureTrio-Regular", "Fixture Trio", 400),
                         face("FixtureTrio-Bold", "Fixture Trio", 700)}},
      {"trio-broken-third.ttc",
       Faces{face("FixtureTrio-Light", "Fixture Trio", 300),
             face("FixtureTrio-Regular", "Fixture Trio", 400), std::nullopt}},
      {"typographic-family.ttf", Faces{face("FixtureTypo-Semibold", "Fixture Typo", 600)}},
      {"mac-roman-only.ttf", Faces{face("FixtureCafe-Regular", "Fixture Caf\u00e9", 400)}},
      {"non-english-only.ttf", Faces{face("FixtureDeutsch-Regular", "Fixture Deutsch", 400)}},
      {"markup-names.ttf", Faces{face("FixtureAB-Regular", "Fixture <A&B>", 400)}},
      {"empty-family.ttf", Faces{face("FixtureEmpty-Regular", "", 400)}},
      {"no-postscript.ttf", Faces{face(nullptr, "Fixture NoPS", 400)}},
      {"condensed-light-oblique.ttf",
       Faces{face("FixtureShapes-CondensedLightOblique", "Fixture Shapes", 300, 3, 2)}},
      {"weight-class-small.ttf", Faces{face("FixtureShapes-Small", "Fixture Shapes", 700)}},
      {"weight-zero-macstyle-bold.ttf",
       Faces{face("FixtureShapes-MacBold", "Fixture Shapes", 700)}},
      {"no-os2.ttf", Faces{face("FixtureShapes-NoOS2", "Fixture Shapes", 700, 5, 1)}},
      {"clash-one.ttf", Faces{face("FixtureClash-One", "Fixture Clash", 400)}},
      {"clash-two.ttf", Faces{face("FixtureClash-Two", "Fixture Clash", 400)}},
      {"clash-three.ttf", Faces{face("FixtureClash-Three", "Fixture Clash", 700)}},
      {"truncated.ttf", std::nullopt},
      {"random-bytes.ttf", std::nullopt},
      {"empty.ttf", std::nullopt},
      {"not-a-font.ttf", std::nullopt},
      {"short-ttf-magic.ttf", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(reportAll(fixture(c.file)), c.faces);
  }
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
  EXPECT_EQ(report(set.get(), 2), face("FixtureTrio-Bold", "Fixture Trio", 700));
}

// A collection whose middle face points past the end of the file: the faces after the damaged
// one still read, from the set's own copy, once the caller's bytes are gone.
TEST(FontSetTest, ReadsTheFacesAfterADamagedOne) {
  std::string bytes = fixture("trio.ttc");
  constexpr std::size_t kSecondFaceOffset = 16;  // 'ttcf', version, count, first offset
  ASSERT_GT(bytes.size(), kSecondFaceOffset + 4);
  for (std::size_t i = 0; i < 4; ++i) bytes[kSecondFaceOffset + i] = '\x7F';
  SetOwner set = open(bytes);
  ASSERT_TRUE(set);
  bytes.assign(bytes.size(), '\0');
  bytes = std::string();
  ASSERT_EQ(getTypefaceCount(set.get()), 3);
  EXPECT_EQ(report(set.get(), 0), face("FixtureTrio-Light", "Fixture Trio", 300));
  EXPECT_EQ(report(set.get(), 1), std::nullopt);
  EXPECT_EQ(report(set.get(), 2), face("FixtureTrio-Bold", "Fixture Trio", 700));
}

// A collection's header names each face's offset table: faces named in another order, or more
// than once, read as the faces they name, also after a damaged one. The cases rewrite trio.ttc's
// three offsets in place.
TEST(FontSetTest, ReadsEachFaceFromTheOffsetTableTheHeaderNames) {
  using Faces = std::vector<std::optional<FaceReport>>;
  const std::string trio = fixture("trio.ttc");
  constexpr std::size_t kFirstOffset = 12;  // after 'ttcf', version and face count
  constexpr int kPastTheEnd = -1;
  ASSERT_GT(trio.size(), kFirstOffset + 3 * 4);
  const FaceReport light = face("FixtureTrio-Light", "Fixture Trio", 300);
  const FaceReport regular = face("FixtureTrio-Regular", "Fixture Trio", 400);
  const FaceReport bold = face("FixtureTrio-Bold", "Fixture Trio", 700);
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
    for (std::size_t i = 0; i < c.tables.size(); ++i) {
      const std::string offset = c.tables[i] == kPastTheEnd
                                     ? std::string(4, '\x7F')
                                     : trio.substr(kFirstOffset + 4 * c.tables[i], 4);
      bytes.replace(kFirstOffset + 4 * i, 4, offset);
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

// Damaged copies of real fonts: every byte flipped in a few ways, and every truncation. Any
// outcome is fine except a crash, a hang or a bad read (the latter shows under sanitizers).
TEST(FontSetTest, MutatedFontsNeverCrash) {
  for (const char* file :
       {"sans-regular.ttf", "serif-italic.otf", "cff-no-postscript.otf", "trio.ttc"}) {
    SCOPED_TRACE(file);
    const std::string original = fixture(file);
    for (std::size_t at = 0; at < original.size(); ++at) {
      for (unsigned char value : {0x00, 0xFF, 0x80}) {
        std::string damaged = original;
        damaged[at] = static_cast<char>(value == 0x80 ? damaged[at] ^ 0x80 : value);
        (void)reportAll(damaged);
      }
      (void)reportAll(original.substr(0, at));
    }
  }
}

}  // namespace
