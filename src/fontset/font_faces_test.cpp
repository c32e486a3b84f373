// Reading the faces of font files through the host's engine: every committed test font as the
// table every host shares says, and long collections generated from them, whose faces report
// what the faces they name report.
#include "fontset/font_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontset/face_directory.h"
#include "fontset/testing/damaged_fonts.h"
#include "fontset/testing/generated_collections.h"
#include "fontset/testing/test_fonts.h"
#include "fontset/testing/under_wine.h"
#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

using Faces = std::vector<std::optional<FaceMetadata>>;

// Reading font gives want: the faces before the first damaged one when it opens, every later
// face when asked for on its own.
void expectFaces(const std::string& font, const TestFaces& want) {
  const std::optional<FontFaces> read = readFontFaces(bytesOf(font));
  ASSERT_EQ(read.has_value(), want.has_value());
  if (!read) return;
  EXPECT_EQ(read->faceCount, static_cast<std::int32_t>(want->size()));
  const auto damaged =
      std::ranges::find_if(*want, [](const auto& face) { return !face.has_value(); });
  EXPECT_EQ(read->stoppedAtDamagedFace, damaged != want->end());
  ASSERT_EQ(read->faces.size(), static_cast<std::size_t>(damaged - want->begin()));
  for (std::size_t i = 0; i < want->size(); ++i) {
    SCOPED_TRACE(i);
    const std::optional<FaceMetadata> got =
        i < read->faces.size() ? read->faces[i]
                               : readFontFace(bytesOf(font), static_cast<std::int32_t>(i));
    EXPECT_EQ(got, (*want)[i]);
  }
}

TEST(FontFacesTest, ReadsEveryTestFontAsEveryHostMust) {
  for (const TestFont& font : testFonts()) {
    SCOPED_TRACE(font.file);
    expectFaces(testFontBytes(font.file), expectedFaces(font));
  }
}

// A collection's header claims its face count; the file must have room for that many faces.
TEST(FontFacesTest, TakesTheFaceCountOfACollectionOnlyWhenTheFileHasRoomForIt) {
  const std::string trio = testFontBytes("trio.ttc");
  const std::optional<FontFaces> read = readFontFaces(bytesOf(trio));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->faces.size(), 3u);
  // Each face takes at least its offset in the header and an offset table with one record.
  constexpr std::size_t kLeastPerFace =
      sfnt::kCollectionOffsetSize + sfnt::kOffsetTableSize + sfnt::kTableRecordSize;
  const auto mostFaces = static_cast<std::uint32_t>(trio.size() / kLeastPerFace);
  ASSERT_GT(mostFaces, 4u);
  Faces trioAndOneMore(read->faces.begin(), read->faces.end());
  // The fourth offset is read from the first face's offset table, and names no face.
  trioAndOneMore.push_back(std::nullopt);
  struct Case {
    std::uint32_t claimed;
    TestFaces faces;
  };
  const Case cases[] = {
      {0, std::nullopt},
      {4, trioAndOneMore},
      {mostFaces + 1, std::nullopt},
      {0xFFFFFFFF, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claimed);
    std::string collection = trio;
    for (int i = 0; i < 4; ++i) {
      collection[sfnt::kCollectionFaceCountAt + i] = static_cast<char>(c.claimed >> (24 - 8 * i));
    }
    expectFaces(collection, c.faces);
  }
}

// More faces than FreeType opens through the whole file (font_faces_posix.h), so that the
// FreeType side reads the later ones through views.
constexpr std::uint32_t kLongCollection = 257;

TEST(FontFacesTest, FacesOfLongCollectionsReportWhatTheFacesTheyNameReport) {
  const std::string trio = testFontBytes("trio.ttc");
  const std::string sans = testFontBytes("sans-regular.ttf");
  constexpr std::uint32_t kDamaged = 200;
  struct Case {
    const char* name;
    const std::string& source;
    std::vector<std::uint32_t> picks;
    OffsetTables tables;
  };
  const Case cases[] = {
      {"trio's offset tables, named in turn", trio, picksInTurn(kLongCollection, 3),
       OffsetTables::kShared},
      {"copies of trio's offset tables", trio, picksInTurn(kLongCollection, 3),
       OffsetTables::kOnePerFace},
      {"one face naming no offset table", trio, picksInTurn(kLongCollection, 3, kDamaged),
       OffsetTables::kOnePerFace},
      {"as many faces as can be read, naming one offset table", sans,
       picksInTurn(kMaxFaceIndex + 1, 1), OffsetTables::kShared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<FontFaces> source = readFontFaces(bytesOf(c.source));
    ASSERT_TRUE(source);
    Faces want;
    for (std::uint32_t pick : c.picks) {
      want.push_back(pick == kPastTheEnd ? std::nullopt : std::optional(source->faces.at(pick)));
    }
    expectFaces(collectionOf(c.source, c.picks, c.tables), want);
  }
}

// A damaged font gives the faces the shared rule opens, up to the first it does not, each
// read: the host's engine neither drops a face the rule opens (DirectWrite is shown a repaired
// copy where the damage would stop it) nor keeps one the rule refuses.
TEST(FontFacesTest, ReadsTheFacesOurRuleOpensFromDamagedFonts) {
  struct Case {
    const char* file;
    std::uint32_t damagedFace;
  };
  const Case cases[] = {{"sans-regular.ttf", 0}, {"serif-italic.otf", 0}, {"trio.ttc", 1}};
  for (const Case& c : cases) {
    for (const DamagedFont& copy : damagedCopies(testFontBytes(c.file), c.damagedFace)) {
      SCOPED_TRACE(std::string(c.file) + " face " + std::to_string(c.damagedFace) + ": " +
                   copy.damage);
      // Wine's DirectWrite makes no face without a family name, where Windows itself does.
      if (runsUnderWine() && copy.damage.find("name") != std::string::npos) continue;
      const Bytes font = bytesOf(copy.bytes);
      const std::int32_t claimed =
          sfnt::isCollection(font) ? static_cast<std::int32_t>(sfnt::readU32(font, 8).value_or(0))
                                   : 1;
      std::size_t opening = 0;
      while (static_cast<std::int32_t>(opening) < claimed) {
        const auto offsetTable = offsetTableOfFace(font, static_cast<std::int32_t>(opening));
        if (!offsetTable || !faceOpens(font, *offsetTable)) break;
        ++opening;
      }
      const std::optional<FontFaces> read = readFontFaces(font);
      EXPECT_EQ(read ? read->faces.size() : 0, opening);
    }
  }
}

}  // namespace
}  // namespace vlet::fontset
