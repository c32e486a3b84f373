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

}  // namespace
}  // namespace vlet::catalog
