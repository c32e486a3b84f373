#include "font_records/font_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "font_records/testing/fake_font_library.h"
#include "testing/temp_dir.h"

namespace vlet::records {
namespace {

using testing_support::FakeFace;
using testing_support::FakeFontLibrary;
using testing_support::FakeFontSet;

constexpr std::byte kBytes[] = {std::byte{0}, std::byte{1}, std::byte{0}, std::byte{0}};

// What the fake reports when everything obtained was released, last obtained first.
const std::vector<std::string> kReleasedInOrder{};

FakeFace face(int n, std::int32_t weight = 400) {
  return FakeFace{.postScript = "PS" + std::to_string(n),
                  .family = "Fam" + std::to_string(n),
                  .weight = weight};
}

std::vector<std::string> filedPostScripts(const FontFamilyTable& table) {
  std::vector<std::string> names;
  for (auto& [family, faces] : table) {
    for (auto& [postScript, record] : faces) names.push_back(postScript);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReadFontBytes, FilesEveryFaceAndReleasesLastObtainedFirst) {
  FakeFace odd{
      .postScript = "Gothic-BoldItalic", .family = "Gothic", .weight = -5, .width = 3, .italic = 1};
  FakeFontLibrary fake({.faces = {face(0), odd}});
  FontFamilyTable table;

  ASSERT_TRUE(readFontBytes(fake.library(), "C:\\Fonts\\gothic.ttc", kBytes, table));

  EXPECT_EQ(fake.openedSizes(), std::vector<std::uint64_t>{4});
  EXPECT_EQ(fake.faults(), kReleasedInOrder);
  EXPECT_EQ(fake.released(), 7u);  // the set, and each face with its two names
  ASSERT_EQ(filedPostScripts(table), (std::vector<std::string>{"Gothic-BoldItalic", "PS0"}));
  const FontRecord& info = *table.at("Gothic").at("Gothic-BoldItalic");
  EXPECT_EQ(info.PostScript, "Gothic-BoldItalic");
  EXPECT_EQ(info.FileName, "gothic.ttc");
  EXPECT_EQ(info.FontName, "gothic");
  EXPECT_EQ(info.FamilyName, "Gothic");
  EXPECT_EQ(info.Stretch, FontStretch{3});
  EXPECT_EQ(info.Weight, FontWeight{-5});
  EXPECT_EQ(info.Slant, FontSlant{1});
  EXPECT_EQ(info.Style, "Condensed   Italic");  // -5 selects the single-space entry
  EXPECT_EQ(info.Path, "C:\\Fonts\\gothic.ttc");
  EXPECT_EQ(info.FallbackStyle, "BoldItal");
  EXPECT_EQ(info.FaceIndex, 1u);  // which member of a collection the face route extracts
}

TEST(ReadFontBytes, EachFailurePointKeepsEarlierFacesAndReleasesWhatItHeld) {
  auto withSecond = [](FakeFace second) {
    return FakeFontSet{.faces = {face(0), std::move(second)}};
  };
  FakeFace missing = face(1);
  missing.missing = true;
  FakeFace noPostScript = face(1);
  noPostScript.postScript.reset();
  FakeFace noFamily = face(1);
  noFamily.family.reset();
  const std::size_t firstFace = 3;  // the typeface and its two names

  struct Case {
    std::string name;
    FakeFontSet script;
    std::string error;  // empty for success
    std::vector<std::string> filed;
    std::size_t released;   // the set and what was obtained of the faces
    std::string stoppedAt;  // the last question put to the library
  };
  const Case cases[] = {
      {"open fails",
       {.openFails = true, .faces = {face(0)}},
       "sk open font return nil",
       {},
       0,
       "openFontSet"},
      {"no faces",
       {.count = 0, .faces = {face(0)}},
       "sk get font count return 0",
       {},
       1,
       "getTypefaceCount"},
      {"negative count", {.count = -1, .faces = {face(0)}}, "", {}, 1, "getTypefaceCount"},
      {"first face missing",
       {.faces = {missing}},
       "sk get font face return nil",
       {},
       1,
       "getTypeface(0)"},
      {"second face missing",
       withSecond(missing),
       "sk get font face return nil",
       {"PS0"},
       1 + firstFace,
       "getTypeface(1)"},
      {"count beyond the faces",
       {.count = 2, .faces = {face(0)}},
       "sk get font face return nil",
       {"PS0"},
       1 + firstFace,
       "getTypeface(1)"},
      {"no PostScript name",
       withSecond(noPostScript),
       "sk get font postscript name return nil",
       {"PS0"},
       1 + firstFace + 1,
       "getFontPostscriptName(1)"},
      {"no family name",
       withSecond(noFamily),
       "sk get font family name return nil",
       {"PS0"},
       1 + firstFace + 2,
       "getFontFamilyName(1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFontLibrary fake(c.script);
    FontFamilyTable table;

    auto result = readFontBytes(fake.library(), "f.ttc", kBytes, table);

    EXPECT_EQ(result ? "" : result.error().text, c.error);
    EXPECT_EQ(filedPostScripts(table), c.filed);
    EXPECT_EQ(fake.faults(), kReleasedInOrder);
    EXPECT_EQ(fake.released(), c.released);
    EXPECT_EQ(fake.lastQuery(), c.stoppedAt);
  }
}

TEST(ReadFontBytes, LaterFaceReplacesSamePair) {
  FontFamilyTable table;
  FakeFace sameAsFirst = face(0, 700);
  {
    FakeFontLibrary fake({.faces = {face(0, 300), sameAsFirst, face(1)}});
    ASSERT_TRUE(readFontBytes(fake.library(), "/sys/a.ttc", kBytes, table));
    EXPECT_EQ(filedPostScripts(table), (std::vector<std::string>{"PS0", "PS1"}));
    EXPECT_EQ(table.at("Fam0").at("PS0")->Weight, FontWeight{700});
    // Each of the three faces was still released, the replaced one too.
    EXPECT_EQ(fake.faults(), kReleasedInOrder);
    EXPECT_EQ(fake.released(), 10u);
  }

  // The same pair from a file read later wins, with that file's path; a face of another
  // pair from the earlier file stays.
  FakeFontLibrary fake({.faces = {face(0, 500)}});
  ASSERT_TRUE(readFontBytes(fake.library(), "/user/b.ttf", kBytes, table));
  EXPECT_EQ(filedPostScripts(table), (std::vector<std::string>{"PS0", "PS1"}));
  EXPECT_EQ(table.at("Fam0").at("PS0")->Path, "/user/b.ttf");
  EXPECT_EQ(table.at("Fam0").at("PS0")->FileName, "b.ttf");
  EXPECT_EQ(table.at("Fam1").at("PS1")->Path, "/sys/a.ttc");
}

TEST(ReadFontBytes, FileNameFollowsTheLastSeparator) {
  const std::string paths[] = {
      "C:\\Windows\\Fonts\\a.b.ttf",
      "C:/Windows/Fonts/a.b.ttf",
      "C:\\Windows/Fonts\\a.b.ttf",
      "/usr/share/fonts/a.b.ttf",
      "a.b.ttf",
      "C:a.b.ttf",
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    FakeFontLibrary fake({.faces = {face(0)}});
    FontFamilyTable table;
    ASSERT_TRUE(readFontBytes(fake.library(), path, kBytes, table));
    const FontRecord& info = *table.at("Fam0").at("PS0");
    EXPECT_EQ(info.FileName, "a.b.ttf");
    EXPECT_EQ(info.FontName, "a.b");
    EXPECT_EQ(info.Path, path);
  }
}

TEST(readFontFile, ReadsTheWholeFile) {
  testkit::TempDir dir("font-file-reader");
  std::string contents(100'000, 'x');
  std::string path = dir.write("big.ttf", contents).string();
  FakeFontLibrary fake({.faces = {face(0)}});
  FontFamilyTable table;

  ASSERT_TRUE(readFontFile(fake.library(), path, table));

  EXPECT_EQ(fake.openedSizes(), std::vector<std::uint64_t>{100'000});
  EXPECT_EQ(fake.faults(), kReleasedInOrder);
  EXPECT_EQ(table.at("Fam0").at("PS0")->Path, path);
  EXPECT_EQ(table.at("Fam0").at("PS0")->FileName, "big.ttf");
}

TEST(readFontFile, UnreadableOrEmptyFileFilesNothingAndCallsNothing) {
  testkit::TempDir dir("font-file-reader");
  std::string missing = (dir.path() / "missing.ttf").string();
  std::string empty = dir.write("empty.ttf", "").string();
  struct Case {
    std::string path, error;
  };
  const Case cases[] = {
      // The open's own failure, whose wording is the host's.
      {missing, File::openReadOnly(missing).error().text},
      {empty, "open font " + empty + ": file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FakeFontLibrary fake({.faces = {face(0)}});
    FontFamilyTable table;

    auto result = readFontFile(fake.library(), c.path, table);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text, c.error);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(fake.calls(), 0u);
  }
}

}  // namespace
}  // namespace vlet::records
