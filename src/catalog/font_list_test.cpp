/*
 * Checks the list's rules on family tables built in memory, so no font file is read and no reader
 * thread runs. The style tests file hand-written faces into a table, let resolveStyles rewrite it
 * in place, and compare the records it returns. The face lookup test adds a path and a face index
 * to each record, because findFaceRecord ranks equal names by those. The JSON tests need no table:
 * they pass records straight to encodeFontList.
 */
#include "catalog/font_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "font_records/font_record.h"

namespace vlet::catalog {
namespace {

// The case rows fill this by position, so the order of the fields matters: swapping style and
// fallbackStyle would still compile and turn the expectations round.
struct Face {
  std::string family, postScript, style, fallbackStyle;
};

records::FontFamilyTable tableOf(const std::vector<Face>& faces) {
  records::FontFamilyTable table;
  for (const auto& face : faces) {
    auto record = std::make_shared<records::FontRecord>();
    record->FamilyName = face.family;
    record->PostScript = face.postScript;
    record->Style = face.style;
    record->FallbackStyle = face.fallbackStyle;
    records::fileFace(table, record);
  }
  return table;
}

// PostScript name -> style written, whatever order the table walks in.
std::map<std::string, std::string> stylesWritten(const std::vector<const records::FontInfo*>& out) {
  std::map<std::string, std::string> styles;
  // Keyed by PostScript name alone, so a name used in two families would keep only the last style;
  // the rows therefore give every face its own name.
  for (const auto* record : out) styles[record->PostScript] = record->Style;
  return styles;
}

TEST(ResolveStyles, FallbackAppliesToWholeFamilyOnConflict) {
  struct Case {
    const char* name;
    std::vector<Face> faces;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"single face keeps its style", {{"F", "F-1", "Bold", "One"}}, {{"F-1", "Bold"}}},
      {"A, A, B: every face falls back, B included",
       {{"F", "F-1", "A", "One"}, {"F", "F-2", "A", "Two"}, {"F", "F-3", "B", "Three"}},
       {{"F-1", "One"}, {"F-2", "Two"}, {"F-3", "Three"}}},
      {"distinct styles kept even where fallbacks are equal",
       {{"F", "F-1", "A", "Same"}, {"F", "F-2", "B", "Same"}},
       {{"F-1", "A"}, {"F-2", "B"}}},
      {"styles differing in letter case are no conflict",
       {{"F", "F-1", "Bold", "One"}, {"F", "F-2", "bold", "Two"}},
       {{"F-1", "Bold"}, {"F-2", "bold"}}},
      {"families differing in letter case are tested apart",
       {{"F", "F-1", "A", "One"}, {"f", "f-2", "A", "Two"}},
       {{"F-1", "A"}, {"f-2", "A"}}},
      {"empty family names form one family",
       {{"", "X-1", "A", "One"}, {"", "Y-2", "A", "Two"}},
       {{"X-1", "One"}, {"Y-2", "Two"}}},
      {"equal fallbacks stay equal after the fallback",
       {{"F", "F-1", "A", "Same"}, {"F", "F-2", "A", "Same"}},
       {{"F-1", "Same"}, {"F-2", "Same"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table for each case, since resolveStyles overwrites Style in its records. It has to
    // be a named variable that outlives the comparison: the pointers returned refer into it.
    auto table = tableOf(c.faces);
    EXPECT_EQ(stylesWritten(resolveStyles(table)), c.expected);
  }
}

TEST(ResolveStyles, FacesOfAFamilyStandTogether) {
  auto table = tableOf({{"F", "F-1", "A", "A"},
                        {"G", "G-1", "A", "A"},
                        {"F", "F-2", "B", "B"},
                        {"G", "G-2", "B", "B"},
                        {"H", "H-1", "A", "A"}});
  auto out = resolveStyles(table);
  ASSERT_EQ(out.size(), 5u);
  std::vector<std::string> families;
  // Notes a family name only where it differs from the one before. A family split in two, as in F,
  // G, F, would be noted twice and fail the comparison below.
  for (const auto* record : out)
    if (families.empty() || families.back() != record->FamilyName)
      families.push_back(record->FamilyName);
  // The order of the families among themselves is left open, so only the names are compared.
  std::sort(families.begin(), families.end());
  EXPECT_EQ(families, (std::vector<std::string>{"F", "G", "H"}));
}

TEST(FindFace, PicksTheFaceTheNameMeansAmongFamiliesAndFiles) {
  struct Placed {
    std::string family, postScript, path;
    std::uint32_t index;
  };
  struct Case {
    const char* name;
    std::vector<Placed> faces;
    std::string postScript;
    std::string path;  // of the face found; empty for none
    std::uint32_t index = 0;
  };
  // List order, the later place winning: X-1 in /user/c.ttc (place 2) beats X-1 in /sys/b.ttf
  // (place 1), although its face index is 2 against 0. The index decides only when the places are
  // equal.
  const std::vector<std::string> paths = {"/sys/a.ttc", "/sys/b.ttf", "/user/c.ttc"};
  const Case cases[] = {
      {"no face of that name", {{"F", "F-1", "/sys/b.ttf", 0}}, "F-2", ""},
      {"names are exact bytes", {{"F", "F-Bold", "/sys/b.ttf", 0}}, "f-bold", ""},
      {"a member of a collection",
       {{"F", "F-1", "/sys/a.ttc", 0}, {"F", "F-2", "/sys/a.ttc", 1}},
       "F-2",
       "/sys/a.ttc",
       1},
      {"another family's face in a later file wins",
       {{"G", "X-1", "/user/c.ttc", 2}, {"F", "X-1", "/sys/b.ttf", 0}},
       "X-1",
       "/user/c.ttc",
       2},
      {"within one file the lower index wins",
       {{"G", "X-1", "/sys/a.ttc", 3}, {"F", "X-1", "/sys/a.ttc", 1}},
       "X-1",
       "/sys/a.ttc",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    records::FontFamilyTable table;
    for (const auto& face : c.faces) {
      auto record = std::make_shared<records::FontRecord>();
      record->FamilyName = face.family;
      record->PostScript = face.postScript;
      record->Path = face.path;
      record->FaceIndex = face.index;
      records::fileFace(table, record);
    }
    const records::FontRecord* found = findFaceRecord(table, c.postScript, paths);
    if (c.path.empty()) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Path, c.path);
    EXPECT_EQ(found->FaceIndex, c.index);
  }
}

TEST(EncodeFontList, EmptyIsAnEmptyArray) { EXPECT_EQ(encodeFontList({}), "[]"); }

TEST(EncodeFontList, ElementsAreCommaSeparatedWithoutSpaces) {
  records::FontInfo a;
  a.PostScript = "A";
  records::FontInfo b;
  b.PostScript = "B";
  std::string one, two;
  records::appendFontInfoJson(one, a);
  records::appendFontInfoJson(two, b);
  // The expected text comes from the same appendFontInfoJson that the encoder calls, so this pins
  // the brackets and the comma, not the fields of a record.
  EXPECT_EQ(encodeFontList({&a, &b}), "[" + one + "," + two + "]");
}

}  // namespace
}  // namespace vlet::catalog
