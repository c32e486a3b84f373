// The records follow from tests/fonts/make_fonts.py, which chose each font's names and style
// fields.
#include "fontset/testing/test_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/file.h"
#include "fontset/testing/under_wine.h"

namespace vlet::fontset {
namespace {

using Faces = std::vector<std::optional<FaceMetadata>>;

bool isFontFile(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".ttf" || extension == ".ttc" || extension == ".otf";
}

}  // namespace

FaceMetadata faceRecord(const char* postScript, const char* family, std::int32_t weight,
                        std::int32_t width, std::int32_t slant) {
  auto name = [](const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
  };
  return {name(postScript), name(family), weight, width, slant};
}

const std::vector<TestFont>& testFonts() {
  static const std::vector<TestFont> kFonts = {
      {"sans-regular.ttf", Faces{faceRecord("FixtureSans-Regular", "Fixture Sans", 400)}},
      {"sans-bold.ttf", Faces{faceRecord("FixtureSans-Bold", "Fixture Sans", 700)}},
      {"serif-italic.otf", Faces{faceRecord("FixtureSerif-Italic", "Fixture Serif", 400, 5, 1)}},
      {"cff-no-postscript.otf", Faces{faceRecord("FixtureCff-FromCffTable", "Fixture CFF", 400)}},
      {"trio.ttc", Faces{faceRecord("FixtureTrio-Light", "Fixture Trio", 300),
                         faceRecord("FixtureTrio-Regular", "Fixture Trio", 400),
                         faceRecord("FixtureTrio-Bold", "Fixture Trio", 700)}},
      {"trio-broken-third.ttc",
       Faces{faceRecord("FixtureTrio-Light", "Fixture Trio", 300),
             faceRecord("FixtureTrio-Regular", "Fixture Trio", 400), std::nullopt}},
      {"typographic-family.ttf", Faces{faceRecord("FixtureTypo-Semibold", "Fixture Typo", 600)}},
      {"mac-roman-only.ttf", Faces{faceRecord("FixtureCafe-Regular", "Fixture Caf\u00e9", 400)}},
      {"non-english-only.ttf", Faces{faceRecord("FixtureDeutsch-Regular", "Fixture Deutsch", 400)}},
      {"markup-names.ttf", Faces{faceRecord("FixtureAB-Regular", "Fixture <A&B>", 400)}},
      {"empty-family.ttf", Faces{faceRecord("FixtureEmpty-Regular", "", 400)},
       TestFont::WineReading{std::nullopt,
                             "DirectWrite under Wine makes a face only when it can read a family "
                             "name for it, and reads an empty one as none"}},
      {"no-postscript.ttf", Faces{faceRecord(nullptr, "Fixture NoPS", 400)}},
      {"condensed-light-oblique.ttf",
       Faces{faceRecord("FixtureShapes-CondensedLightOblique", "Fixture Shapes", 300, 3, 2)}},
      {"weight-class-small.ttf", Faces{faceRecord("FixtureShapes-Small", "Fixture Shapes", 700)}},
      {"weight-zero-macstyle-bold.ttf",
       Faces{faceRecord("FixtureShapes-MacBold", "Fixture Shapes", 700)}},
      {"no-os2.ttf", Faces{faceRecord("FixtureShapes-NoOS2", "Fixture Shapes", 700, 5, 1)}},
      {"clash-one.ttf", Faces{faceRecord("FixtureClash-One", "Fixture Clash", 400)}},
      {"clash-two.ttf", Faces{faceRecord("FixtureClash-Two", "Fixture Clash", 400)}},
      {"clash-three.ttf", Faces{faceRecord("FixtureClash-Three", "Fixture Clash", 700)}},
      {"variable-two-axes.ttf", Faces{faceRecord("FixtureFlex-Regular", "Fixture Flex", 400)}},
      {"variable-cff2.otf",
       Faces{faceRecord("FixtureFlexCFF2-Regular", "Fixture Flex CFF2", 400)}},
      {"variable-damaged-fvar.ttf",
       Faces{faceRecord("FixtureFlexDamaged-Regular", "Fixture Flex Damaged", 400)}},
      {"localized-names.ttf", Faces{faceRecord("FixtureLocal-Regular", "Fixture Local", 400)}},
      {"colour-stubs.ttf", Faces{faceRecord("FixtureColour-Regular", "Fixture Colour", 400)}},
      {"cmap-overlap.ttf", Faces{faceRecord("FixtureOverlap-Regular", "Fixture Overlap", 400)}},
      {"truncated.ttf", std::nullopt},
      {"random-bytes.ttf", std::nullopt},
      {"empty.ttf", std::nullopt},
      {"not-a-font.ttf", std::nullopt},
      {"short-ttf-magic.ttf", std::nullopt},
  };
  return kFonts;
}

const TestFaces& expectedFaces(const TestFont& font) {
  if (font.underWine && runsUnderWine()) return font.underWine->faces;
  return font.faces;
}

std::vector<std::string> committedTestFonts() {
  std::vector<std::string> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(VLET_TEST_FONTS, error), end; !error && it != end;
       it.increment(error)) {
    if (isFontFile(it->path())) files.push_back(it->path().filename().string());
  }
  EXPECT_FALSE(error) << "list " << VLET_TEST_FONTS << ": " << error.message();
  std::ranges::sort(files);
  return files;
}

std::string testFontBytes(const std::string& file) {
  auto bytes = readWholeFile(std::string(VLET_TEST_FONTS) + "/" + file);
  EXPECT_TRUE(bytes.has_value()) << bytes.error().text;
  return bytes.value_or("");
}

void PrintTo(const FaceMetadata& face, std::ostream* out) {
  *out << "{" << face.postScriptName.value_or("(none)") << ", "
       << face.familyName.value_or("(none)") << ", " << face.weight << ", " << face.width << ", "
       << face.slant << "}";
}

}  // namespace vlet::fontset
