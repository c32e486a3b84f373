// The catalog's answers over a real tree of font directories, read through the fake font
// library: which file a face and a name stand for, and that everything the catalog obtained
// from the library went back.
#include "catalog/font_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "discovery/test_tree.h"
#include "font_records/testing/fake_font_library.h"

namespace vlet::catalog {
namespace {

using discovery::testing_support::FontTree;
using records::testing_support::FakeFace;
using records::testing_support::FakeFontLibrary;

// Every font file serves the same script: one face, "Face-Bold" of "Family".
FakeFontLibrary oneFaceLibrary() {
  return FakeFontLibrary({.faces = {FakeFace{.postScript = "Face-Bold", .family = "Family"}}});
}

void copyTestFont(const FontTree& fonts, const std::string& entry) {
  std::filesystem::create_directories(std::filesystem::path(fonts.resolve(entry)).parent_path());
  std::filesystem::copy_file(std::filesystem::path(VLET_TEST_FONTS) / "sans-bold.ttf",
                             fonts.resolve(entry));
}

TEST(FontCatalog, AnswersByTheListsRulesAndGivesBackAllItObtained) {
  FontTree fonts;
  copyTestFont(fonts, "S:a.ttf");
  copyTestFont(fonts, "U:Sub/b.ttf");
  FakeFontLibrary fake = oneFaceLibrary();
  // Without threads the files are read on the calling thread, as the fake asks.
  http::BlockingExecutor inline_(0, 1);
  const FontCatalog catalog(fake.library(), inline_);

  // The user directory's face replaces the system's face of the same two names.
  auto face = catalog.findFace("Face-Bold");
  ASSERT_TRUE(face) << face.error().text;
  EXPECT_EQ(face->path, fonts.resolve("U:Sub/b.ttf"));
  EXPECT_EQ(face->fileName, "b.ttf");
  EXPECT_EQ(face->index, 0u);

  auto missing = catalog.findFace("Other");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "cannot find face 'Other' in user or system directories");

  auto list = catalog.listJson();
  ASSERT_TRUE(list) << list.error().text;
  EXPECT_TRUE(list->starts_with("[{\"PostScript\":\"Face-Bold\"")) << *list;
  // The path is JSON-escaped (a Windows path's separators doubled): the file's name tells.
  EXPECT_NE(list->find("\"FileName\":\"b.ttf\""), std::string::npos) << *list;
  EXPECT_EQ(list->find("a.ttf"), std::string::npos) << *list;

  auto file = catalog.findFontFile("A.TTF");
  ASSERT_TRUE(file) << file.error().text;
  EXPECT_EQ(*file, fonts.resolve("S:a.ttf"));

  EXPECT_EQ(fake.faults(), std::vector<std::string>{});
}

// A face inside a named file: that file alone is read, even where the list would show the face
// from another file, and a path the list would not list is refused before anything is read.
TEST(FontCatalog, FindsAFaceInsideANamedFileReadingThatFileAlone) {
  FontTree fonts;
  copyTestFont(fonts, "S:a.ttf");
  copyTestFont(fonts, "U:Sub/b.ttf");
  copyTestFont(fonts, "T:elsewhere/c.ttf");
  struct Case {
    std::string what;
    std::string path;
    std::string postScript;
    std::string expected;  // the entry found, or "!" and the error text
    std::size_t filesRead;
  };
  const Case cases[] = {
      {"the system's face, which the list shows from the user's file", "S:a.ttf", "Face-Bold",
       "S:a.ttf", 1},
      {"the user's file", "U:Sub/b.ttf", "Face-Bold", "U:Sub/b.ttf", 1},
      {"no such face in the file", "S:a.ttf", "Face-Regular",
       "!cannot find face 'Face-Regular' in user or system directories", 1},
      {"PostScript names compared as exact bytes", "S:a.ttf", "face-bold",
       "!cannot find face 'face-bold' in user or system directories", 1},
      {"a file outside the font directories", "T:elsewhere/c.ttf", "Face-Bold",
       "!cannot find font 'c.ttf' in user or system directories", 0},
      {"a bare file name", "a.ttf", "Face-Bold",
       "!cannot find font 'a.ttf' in user or system directories", 0},
      {"a directory", "U:Sub", "Face-Bold", "!cannot find font 'Sub' in user or system directories",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFontLibrary fake = oneFaceLibrary();
    http::BlockingExecutor inline_(0, 1);
    const FontCatalog catalog(fake.library(), inline_);
    const std::string path = c.path.find(':') == 1 ? fonts.resolve(c.path) : c.path;
    auto face = catalog.findFace(c.postScript, path);
    EXPECT_EQ(fake.openedSizes().size(), c.filesRead);
    EXPECT_EQ(fake.faults(), std::vector<std::string>{});
    if (c.expected.starts_with("!")) {
      ASSERT_FALSE(face) << face->path;
      EXPECT_EQ(face.error().text, c.expected.substr(1));
      continue;
    }
    ASSERT_TRUE(face) << face.error().text;
    EXPECT_EQ(face->path, fonts.resolve(c.expected));
    EXPECT_EQ(face->familyName, "Family");
    EXPECT_EQ(face->index, 0u);
  }
}

}  // namespace
}  // namespace vlet::catalog
