/*
 * Checks detailsJson and BytesTableSource against exact results. testFont loads a fixture,
 * detailsOf wraps its bytes in a BytesTableSource and hands that to detailsJson, so the JSON tests
 * over fixtures run from file bytes to finished text. A change of member order, escaping or number
 * format therefore shows as a mismatch with the constants below. RecordingSource replaces the
 * plain source where the order and lifetime of table requests matter. The BytesTableSource tests
 * look up tables directly, in small fonts built in memory and in collection fixtures.
 */
#include "face_details/face_details.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "face_details/testing/table_bytes.h"
#include "sfnt/layout.h"

namespace vlet::details {
namespace {

using sfnt::sfntTag;
using testing::fontWith;
using testing::TableBytes;

// A font that cannot be opened gives an empty vector, not an error here, so a missing fixture
// shows up later as an answer full of nulls or an absent table.
std::vector<std::uint8_t> testFont(const std::string& name) {
  std::ifstream in(std::filesystem::path(VLET_TEST_FONTS) / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes stay in a local until detailsJson returns, because the source only views them. The
// bare file name doubles as the path, which keeps the expected JSON free of the directory the
// tests run in.
std::string detailsOf(const std::string& name, std::uint32_t faceIndex = 0) {
  std::vector<std::uint8_t> file = testFont(name);
  BytesTableSource source(file, faceIndex);
  return detailsJson({"PS", "Family", name, faceIndex}, source);
}

// The whole answer for the fixture fonts, byte for byte as every host must write it; what each
// field holds is held to fontTools' reading of the same fonts by tests/face_details.
// variable-two-axes.ttf
constexpr std::string_view kVariableTwoAxes =
    R"({"PostScript":"PS","FamilyName":"Family","Path":"variable-two-axes.ttf",)"
    R"("FaceIndex":0,"FullName":"Fixture Flex Regular","TypographicFamily":"Fixture Flex",)"
    R"("TypographicSubfamily":"Regular","Version":"Version 1.250","Manufacturer":"Fixture Foundry",)"
    R"("Designer":"A. Designer","License":"CC0 \u003cpublic domain\u003e \u0026 free",)"
    R"("LicenseURL":"https://example.com/cc0","LocalizedFamilies":{"en-US":"Fixture Flex"},)"
    R"("Vendor":"VLT","Format":"TrueType","Glyphs":3,"UnitsPerEm":2048,"Monospace":true,)"
    R"("Color":[],"Embedding":"editable","Axes":[{"Tag":"wght","Name":"Weight",)"
    R"("Min":100,"Default":400,"Max":900,"Hidden":false},{"Tag":"XOPQ","Name":"Thick Stroke",)"
    R"("Min":-0.5,"Default":0.1,"Max":32767.99998,"Hidden":true}],"Instances":[{"Name":"Thin",)"
    R"("PostScript":"FixtureFlex-Thin","Coordinates":{"wght":100,"XOPQ":0.1}},)"
    R"({"Name":"Regular","PostScript":null,"Coordinates":{"wght":400,"XOPQ":-0.5}},)"
    R"({"Name":"Black","PostScript":"FixtureFlex-Black","Coordinates":{"wght":900,)"
    R"("XOPQ":0.25}}],"Features":["kern","liga","smcp"],"Scripts":["DFLT","cyrl",)"
    R"("latn"],"Unicode":[[65,67],[1040,1041],[128512,128512]]})";

// localized-names.ttf
constexpr std::string_view kLocalizedNames =
    R"({"PostScript":"PS","FamilyName":"Family","Path":"localized-names.ttf","FaceIndex":0,)"
    R"("FullName":null,"TypographicFamily":"Fixture Local","TypographicSubfamily":"Regular",)"
    R"("Version":null,"Manufacturer":null,"Designer":null,"License":null,"LicenseURL":null,)"
    R"("LocalizedFamilies":{"de-DE":"Fixture Lokal","en-US":"Fixture Local","fr-FR":"Fixture Locale",)"
    R"("ja-JP":"フィクスチャ","nds":"Fixture Platt"},"Vendor":"????","Format":"TrueType",)"
    R"("Glyphs":2,"UnitsPerEm":1000,"Monospace":false,"Color":[],"Embedding":"preview-print",)"
    R"("Axes":[],"Instances":[],"Features":[],"Scripts":[],"Unicode":[[65,65]]})";

// colour-stubs.ttf
constexpr std::string_view kColourStubs =
    R"({"PostScript":"PS","FamilyName":"Family","Path":"colour-stubs.ttf","FaceIndex":0,)"
    R"("FullName":null,"TypographicFamily":"Fixture Colour","TypographicSubfamily":"Regular",)"
    R"("Version":null,"Manufacturer":null,"Designer":null,"License":null,"LicenseURL":null,)"
    R"("LocalizedFamilies":{"en-US":"Fixture Colour"},"Vendor":"????","Format":"TrueType",)"
    R"("Glyphs":2,"UnitsPerEm":1000,"Monospace":false,"Color":["COLRv0","COLRv1",)"
    R"("SVG","sbix","CBDT"],"Embedding":"preview-print","Axes":[],"Instances":[],)"
    R"("Features":[],"Scripts":[],"Unicode":[[65,65]]})";

// cmap-overlap.ttf
constexpr std::string_view kCmapOverlap =
    R"({"PostScript":"PS","FamilyName":"Family","Path":"cmap-overlap.ttf","FaceIndex":0,)"
    R"("FullName":null,"TypographicFamily":"Fixture Overlap","TypographicSubfamily":"Regular",)"
    R"("Version":null,"Manufacturer":null,"Designer":null,"License":null,"LicenseURL":null,)"
    R"("LocalizedFamilies":{"en-US":"Fixture Overlap"},"Vendor":"????","Format":"TrueType",)"
    R"("Glyphs":2,"UnitsPerEm":1000,"Monospace":false,"Color":[],"Embedding":"preview-print",)"
    R"("Axes":[],"Instances":[],"Features":[],"Scripts":[],"Unicode":[[65,72],)"
    R"([80,85],[97,98]]})";

TEST(DetailsJson, FixtureFonts) {
  struct Case {
    const char* font;
    std::string_view json;
  };
  const Case cases[] = {
      {"variable-two-axes.ttf", kVariableTwoAxes},
      {"localized-names.ttf", kLocalizedNames},
      {"colour-stubs.ttf", kColourStubs},
      {"cmap-overlap.ttf", kCmapOverlap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    EXPECT_EQ(detailsOf(c.font), c.json);
  }
}

// The fvar claims 200 instances where 3 fit: the 3 are read, and nothing else changes but the
// names, which say "Damaged".
TEST(DetailsJson, DamagedFvarGivesTheInstancesThatFit) {
  // The expected text is derived from the sound font's answer, so a change to that constant
  // carries over to this test.
  std::string expected(kVariableTwoAxes);
  auto replaceAll = [&expected](std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text. "Fixture Flex Damaged" itself contains "Fixture
    // Flex", so searching again from the same place would never end.
    for (auto at = expected.find(from); at != std::string::npos;
         at = expected.find(from, at + to.size())) {
      expected.replace(at, from.size(), to);
    }
  };
  replaceAll("variable-two-axes.ttf", "variable-damaged-fvar.ttf");
  // The spaced form covers the family and full names, the unspaced one below the instances'
  // PostScript names. Neither contains the other, so their order does not matter.
  replaceAll("Fixture Flex", "Fixture Flex Damaged");
  replaceAll("FixtureFlex", "FixtureFlexDamaged");
  EXPECT_EQ(detailsOf("variable-damaged-fvar.ttf"), expected);
}

// A source without any table: every member present, empty as the header says.
TEST(DetailsJson, NothingToRead) {
  std::vector<std::uint8_t> nothing;
  BytesTableSource source(nothing, 0);
  EXPECT_EQ(detailsJson({"A\"B", "F<", "C:\\fonts\\a.ttf", 2}, source),
            R"({"PostScript":"A\"B","FamilyName":"F\u003c","Path":"C:\\fonts\\a.ttf",)"
            R"("FaceIndex":2,"FullName":null,"TypographicFamily":null,)"
            R"("TypographicSubfamily":null,"Version":null,"Manufacturer":null,"Designer":null,)"
            R"("License":null,"LicenseURL":null,"LocalizedFamilies":{},"Vendor":null,)"
            R"("Format":null,"Glyphs":null,"UnitsPerEm":null,"Monospace":null,"Color":[],)"
            R"("Embedding":null,"Axes":[],"Instances":[],"Features":[],"Scripts":[],)"
            R"("Unicode":[]})");
}

// A source that records what it is asked, and hands out a copy of each table that it
// overwrites on the next call, as a source that reuses one buffer would.
class RecordingSource final : public TableSource {
 public:
  explicit RecordingSource(std::vector<std::uint8_t> file) : file_(std::move(file)), bytes_(file_, 0) {}
  std::optional<std::span<const std::uint8_t>> table(std::uint32_t tag) override {
    // Spoiling the buffer comes first, so it happens even when the requested table is absent. A
    // view kept from the previous call then reads 0xEE bytes, also in the tail that a shorter new
    // table would not overwrite.
    std::ranges::fill(buffer_, 0xEE);
    // Logged before the lookup, so asking twice for an absent table counts as a repeat too. Calls
    // to has() are not logged, since the limit of one request concerns table() alone.
    asked.push_back(tag);
    auto table = bytes_.table(tag);
    if (!table) return std::nullopt;
    buffer_.assign(table->begin(), table->end());
    return std::span<const std::uint8_t>(buffer_);
  }
  bool has(std::uint32_t tag) override { return bytes_.has(tag); }
  std::vector<std::uint32_t> asked;

 private:
  // Must stay declared before bytes_: members are initialised in declaration order, and bytes_
  // takes a view of this vector.
  std::vector<std::uint8_t> file_;
  BytesTableSource bytes_;
  std::vector<std::uint8_t> buffer_;
};

TEST(DetailsJson, AsksForEachTableOnceAndKeepsNoViewPastTheNextCall) {
  RecordingSource source(testFont("variable-two-axes.ttf"));
  std::string json = detailsJson({"PS", "Family", "variable-two-axes.ttf", 0}, source);
  // The same answer as from the plain source shows that nothing was read through a view whose
  // bytes had been overwritten.
  EXPECT_EQ(json, kVariableTwoAxes);
  std::vector<std::uint32_t> sorted = source.asked;
  std::ranges::sort(sorted);
  // Sorting brings equal tags together, so finding no equal neighbours means that no table was
  // requested twice.
  EXPECT_EQ(std::ranges::adjacent_find(sorted), sorted.end());
  // The name table has to come last: fvar supplies the name IDs of axes and instances, and the
  // span of name is valid only until another table is requested.
  EXPECT_EQ(source.asked.back(), sfntTag("name"));
}

TEST(BytesTableSource, FindsTheFacesTables) {
  TableBytes name;
  // The smallest name table: version 0, no records, and string storage starting at byte 6, right
  // behind the header.
  name.u16(0).u16(0).u16(6);
  TableBytes head;
  head.zeros(54);
  std::vector<std::uint8_t> font = fontWith({{sfntTag("name"), name}, {sfntTag("head"), head}});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    std::uint32_t faceIndex;
    bool hasName;
  };
  std::vector<std::uint8_t> lyingLength = font;
  // Record 1 belongs to name, as head precedes it in tag order. A record is tag, checksum, offset
  // and length, four bytes each, so the length is at +12. The claimed 65536 bytes run far past
  // this small font.
  sfnt::writeU32(std::span(lyingLength).subspan(sfnt::tableRecordAt(0, 1) + 12), 0x10000);
  std::vector<std::uint8_t> fewerRecords = font;
  // The cut keeps the tag and checksum of the second record but drops its offset and length, while
  // the header still announces two tables.
  fewerRecords.resize(sfnt::tableRecordAt(0, 1) + 8);  // the second record cut, name's gone too
  const Case cases[] = {
      {"a font", font, 0, true},
      {"a font ignores the face index", font, 7, true},
      {"a table running past the file", lyingLength, 0, false},
      {"a directory cut short", fewerRecords, 0, false},
      {"no bytes", {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BytesTableSource source(c.file, c.faceIndex);
    EXPECT_EQ(source.has(sfntTag("name")), c.hasName);
    auto table = source.table(sfntTag("name"));
    // has() and table() must agree, so a damaged record may not be reported as present and then
    // fail to read. The assertion is fatal to end the test at the first disagreement.
    ASSERT_EQ(table.has_value(), c.hasName);
    if (table) {
      // The span has the 6 bytes the record states, without padding or whatever follows in the
      // file.
      EXPECT_EQ(table->size(), name.size());
    }
    // No case contains fvar, so this also checks that a sound directory does not match a foreign
    // tag.
    EXPECT_FALSE(source.has(sfntTag("fvar")));
  }
}

TEST(BytesTableSource, CollectionFaces) {
  // Goes through detailsJson to show that a face other than the first yields its names.
  EXPECT_NE(detailsOf("trio.ttc", 2).find(R"("TypographicFamily":"Fixture Trio")"), std::string::npos);
  std::vector<std::uint8_t> trio = testFont("trio.ttc");
  for (std::uint32_t index : {0u, 1u, 2u}) {
    SCOPED_TRACE(index);
    BytesTableSource source(trio, index);
    auto table = source.table(sfntTag("name"));
    ASSERT_TRUE(table);
    // Each face's table lies where that face's directory says, inside the file.
    EXPECT_GE(table->data(), trio.data());
    // Comparing addresses with the vector's own also shows that the span views the file and is not
    // a copy.
    EXPECT_LE(table->data() + table->size(), trio.data() + trio.size());
  }
  // The faces are 0 to 2, so index 3 is one past the last and has no tables. In the broken
  // collection face 1 stays readable although face 2 is not: damage to one face does not cost the
  // others.
  EXPECT_FALSE(BytesTableSource(trio, 3).has(sfntTag("name")));
  std::vector<std::uint8_t> broken = testFont("trio-broken-third.ttc");
  EXPECT_TRUE(BytesTableSource(broken, 1).has(sfntTag("name")));
  EXPECT_FALSE(BytesTableSource(broken, 2).has(sfntTag("name")));
}

}  // namespace
}  // namespace vlet::details
