// Reading the faces of generated collections: past kMaxFacesOpenedWhole faces, each face is
// read through a view of its own, reports what it reports when read through the whole file,
// and costs a fixed number of bytes however many faces the file has.
#include "fontset/font_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "base/file.h"
#include "fontset/face_view.h"

namespace vlet::fontset {

// Beside FaceMetadata's namespace, where GoogleTest looks for it.
void PrintTo(const FaceMetadata& face, std::ostream* out) {
  *out << "{" << face.postScriptName.value_or("(none)") << ", "
       << face.familyName.value_or("(none)") << ", " << face.weight << ", " << face.width << ", "
       << face.slant << "}";
}

namespace {

std::string fixture(const std::string& name) {
  auto bytes = readWholeFile(std::string(VLET_TEST_FONTS) + "/" + name);
  EXPECT_TRUE(bytes.has_value()) << bytes.error().text;
  return bytes.value_or("");
}

Bytes bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void appendU32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void putU32(std::string& out, std::size_t at, std::uint32_t value) {
  std::string bytes;
  appendU32(bytes, value);
  out.replace(at, 4, bytes);
}

// The offsets of the offset tables of source's faces: a collection's from its header, a
// single font's at 0.
std::vector<std::uint32_t> offsetTablesOf(const std::string& source) {
  const Bytes bytes = bytesOf(source);
  if (!isCollection(bytes)) return {0};
  std::vector<std::uint32_t> tables;
  for (std::uint32_t face = 0; face < readU32(bytes, kCollectionFaceCountAt).value_or(0); ++face) {
    tables.push_back(offsetTableOf(bytes, face).value_or(0));
  }
  return tables;
}

std::uint32_t offsetTableSize(const std::string& source, std::uint32_t at) {
  return 12 + 16 * std::uint32_t{readU16(bytesOf(source), at + 4).value_or(0)};
}

// A pick that names no face of the source: the face's offset lies past the end of the file.
constexpr std::uint32_t kPastTheEnd = 0xFFFFFFFF;

enum class OffsetTables { kShared, kOnePerFace };

// A collection whose face i is face picks[i] of source, a font or a collection. The faces name
// source's own offset tables, or each has a copy of its own; either way they list source's
// tables. Offsets count from the start of the file, so source's bytes come last and every
// offset in its offset tables is moved with them.
std::string collectionOf(const std::string& source, const std::vector<std::uint32_t>& picks,
                         OffsetTables tables) {
  const std::vector<std::uint32_t> sourceTables = offsetTablesOf(source);
  const auto count = static_cast<std::uint32_t>(picks.size());
  const std::uint32_t headerSize = 12 + 4 * count;
  std::uint32_t copiesSize = 0;
  for (std::uint32_t pick : picks) {
    if (tables == OffsetTables::kOnePerFace && pick != kPastTheEnd) {
      copiesSize += offsetTableSize(source, sourceTables.at(pick));
    }
  }
  const std::uint32_t sourceAt = headerSize + copiesSize;

  std::string moved = source;
  for (std::uint32_t at : sourceTables) {
    for (std::uint32_t entry = at + 12; entry < at + offsetTableSize(source, at); entry += 16) {
      putU32(moved, entry + 8, readU32(bytesOf(source), entry + 8).value_or(0) + sourceAt);
    }
  }
  std::string header = "ttcf";
  appendU32(header, 0x00010000);  // version 1.0
  appendU32(header, count);
  std::string copies;
  for (std::uint32_t pick : picks) {
    if (pick == kPastTheEnd) {
      appendU32(header, kPastTheEnd);
    } else if (tables == OffsetTables::kShared) {
      appendU32(header, sourceAt + sourceTables.at(pick));
    } else {
      appendU32(header, headerSize + static_cast<std::uint32_t>(copies.size()));
      copies += moved.substr(sourceTables.at(pick), offsetTableSize(source, sourceTables.at(pick)));
    }
  }
  std::string collection = header + copies + moved;
  // FreeType refuses a collection that claims more than one face per 32 bytes.
  collection.resize(std::max<std::size_t>(collection.size(), 32 * std::size_t{count}), '\0');
  return collection;
}

// kMaxFacesOpenedWhole + 1 faces, the fewest read through views, picked from faces in turn;
// the face at damaged, if any, names no face.
std::vector<std::uint32_t> picksInTurn(std::uint32_t faces, std::uint32_t damaged = kPastTheEnd) {
  std::vector<std::uint32_t> picks;
  for (std::uint32_t i = 0; i <= kMaxFacesOpenedWhole; ++i) {
    picks.push_back(i == damaged ? kPastTheEnd : i % faces);
  }
  return picks;
}

TEST(FontFacesTest, FacesReadThroughViewsReportWhatTheWholeFileReports) {
  const std::string trio = fixture("trio.ttc");
  const auto whole = readFontFaces(bytesOf(trio));
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->faces.size(), 3u);
  constexpr std::uint32_t kDamaged = 200;
  struct Case {
    const char* name;
    std::vector<std::uint32_t> picks;
    OffsetTables tables;
  };
  const Case cases[] = {
      {"trio's offset tables, named in turn", picksInTurn(3), OffsetTables::kShared},
      {"copies of trio's offset tables", picksInTurn(3), OffsetTables::kOnePerFace},
      {"one face naming no offset table", picksInTurn(3, kDamaged), OffsetTables::kOnePerFace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string collection = collectionOf(trio, c.picks, c.tables);
    const auto read = readFontFaces(bytesOf(collection));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->faceCount, static_cast<std::int32_t>(c.picks.size()));
    const auto damaged = std::ranges::find(c.picks, kPastTheEnd);
    EXPECT_EQ(read->stoppedAtDamagedFace, damaged != c.picks.end());
    ASSERT_EQ(read->faces.size(), static_cast<std::size_t>(damaged - c.picks.begin()));
    for (std::size_t i = 0; i < c.picks.size(); ++i) {
      SCOPED_TRACE(i);
      const std::optional<FaceMetadata> want =
          c.picks[i] == kPastTheEnd ? std::nullopt : std::optional(whole->faces[c.picks[i]]);
      // Faces from a damaged one on are read one at a time, on demand.
      const std::optional<FaceMetadata> got =
          i < read->faces.size() ? read->faces[i]
                                 : readFontFace(bytesOf(collection), static_cast<std::int32_t>(i));
      EXPECT_EQ(got, want);
    }
  }
}

TEST(FontFacesTest, ReadsManyFacesForAFixedNumberOfBytesEach) {
  const std::string font = fixture("sans-regular.ttf");
  const auto single = readFontFaces(bytesOf(font));
  ASSERT_TRUE(single);
  const FaceMetadata want = single->faces.at(0);
  // What FreeType reads to open one face through a view, from the fewest faces read so.
  const auto fewest =
      readFontFaces(bytesOf(collectionOf(font, picksInTurn(1), OffsetTables::kOnePerFace)));
  ASSERT_TRUE(fewest);
  const std::uint64_t perFace = fewest->viewBytesRead / kMaxFacesOpenedWhole;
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
    const auto read = readFontFaces(bytesOf(collection));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->faceCount, static_cast<std::int32_t>(c.faces));
    EXPECT_FALSE(read->stoppedAtDamagedFace);
    EXPECT_EQ(read->faces.size(), c.faces);
    EXPECT_TRUE(std::ranges::all_of(read->faces, [&](const auto& face) { return face == want; }));
    EXPECT_LE(read->viewBytesRead, c.maxViewBytes);
  }
}

}  // namespace
}  // namespace vlet::fontset
