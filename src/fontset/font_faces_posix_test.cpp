// What FreeType reads through views of generated collections: past kMaxFacesOpenedWhole
// faces, each face costs a fixed number of bytes however many faces the file has.
#include "fontset/font_faces_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fontset/face_directory.h"
#include "fontset/freetype_handles.h"
#include "fontset/testing/damaged_fonts.h"
#include "fontset/testing/generated_collections.h"
#include "fontset/testing/test_fonts.h"
#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

TEST(FontFacesTest, ReadsManyFacesForAFixedNumberOfBytesEach) {
  const std::string font = testFontBytes("sans-regular.ttf");
  const auto single = readFontFaces(bytesOf(font));
  ASSERT_TRUE(single);
  const FaceMetadata want = single->faces.at(0);
  // What FreeType reads to open one face through a view, from the fewest faces read so.
  std::uint64_t fewestBytes = 0;
  const auto fewest =
      readFontFaces(bytesOf(collectionOf(font, picksInTurn(kMaxFacesOpenedWhole + 1, 1),
                                         OffsetTables::kOnePerFace)),
                    fewestBytes);
  ASSERT_TRUE(fewest);
  const std::uint64_t perFace = fewestBytes / kMaxFacesOpenedWhole;
  ASSERT_GT(perFace, 0u);

  struct Case {
    const char* name;
    std::uint32_t faces;
    OffsetTables tables;
    std::uint64_t maxViewBytes;
  };
  const Case cases[] = {
      // A face whose offset table an earlier face named takes that face's record unread.
      {"every face names one offset table", 65535, OffsetTables::kShared, 0},
      {"every face has an offset table of its own", 4096, OffsetTables::kOnePerFace,
       4095 * perFace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string collection =
        collectionOf(font, std::vector<std::uint32_t>(c.faces, 0), c.tables);
    std::uint64_t viewBytes = 0;
    const auto read = readFontFaces(bytesOf(collection), viewBytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->faceCount, static_cast<std::int32_t>(c.faces));
    EXPECT_FALSE(read->stoppedAtDamagedFace);
    EXPECT_EQ(read->faces.size(), c.faces);
    EXPECT_TRUE(std::ranges::all_of(read->faces, [&](const auto& face) { return face == want; }));
    EXPECT_LE(viewBytes, c.maxViewBytes);
  }
}

// The rule both hosts share follows FreeType: over damaged copies of the test fonts, it opens
// exactly the faces FreeType opens.
TEST(FontFacesTest, OurRuleOpensTheFacesFreeTypeOpens) {
  FT_Library library = threadLibrary();
  ASSERT_NE(library, nullptr);
  struct Case {
    const char* file;
    std::uint32_t damagedFace;
  };
  const Case cases[] = {
      {"sans-regular.ttf", 0}, {"serif-italic.otf", 0}, {"cff-no-postscript.otf", 0},
      {"no-os2.ttf", 0},       {"trio.ttc", 0},         {"trio.ttc", 2}};
  for (const Case& c : cases) {
    for (const DamagedFont& copy : damagedCopies(testFontBytes(c.file), c.damagedFace)) {
      SCOPED_TRACE(std::string(c.file) + " face " + std::to_string(c.damagedFace) + ": " +
                   copy.damage);
      const Bytes font = bytesOf(copy.bytes);
      // FreeType reads a short 'hhea' on into the bytes after it; the rule refuses it, so that a
      // face that opens inside its collection still opens cut out of it.
      const bool refusedByTheRuleAlone = copy.damage == "hhea holds 4 bytes";
      const std::int32_t faces = sfnt::isCollection(font)
                                     ? static_cast<std::int32_t>(sfnt::readU32(font, 8).value_or(0))
                                     : 1;
      for (std::int32_t index = 0; index < faces; ++index) {
        SCOPED_TRACE(index);
        const bool freeTypeOpens = openSfntFace(library, font, index) != nullptr;
        const auto offsetTable = offsetTableOfFace(font, index);
        EXPECT_EQ(offsetTable && faceOpens(font, *offsetTable),
                  freeTypeOpens &&
                      !(refusedByTheRuleAlone && std::cmp_equal(index, c.damagedFace)));
      }
    }
  }
}

}  // namespace
}  // namespace vlet::fontset
