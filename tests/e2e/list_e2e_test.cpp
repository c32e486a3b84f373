// The font list endpoint over fixture font directories: what a client gets for each kind of
// installed font, good or broken.
#include <gtest/gtest.h>

#include <set>

#include "fixtures.h"
#include "font_list_records.h"
#include "fontset/testing/under_wine.h"
#include "http_client.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;

class ListE2E : public FontScenario {};

TEST_F(ListE2E, NoFontDirectoriesGiveAnEmptyArray) {
  start();
  auto reply = listFonts();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200u);
  EXPECT_EQ(reply->body, "[]");
  EXPECT_EQ(reply->header("Content-Type"), "application/json;charset=UTF-8");
  EXPECT_EQ(reply->header("Access-Control-Allow-Origin"), "*");
}

TEST_F(ListE2E, BadSignatureIsRefused) {
  installFont(system(), "sans-regular.ttf");
  start();
  auto reply = request(kPort, "GET", "/font/list?" + signedQuery("/font/list", ""));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 500u);
  EXPECT_EQ(reply->body, "rand wrong\n");
  EXPECT_FALSE(reply->header("Access-Control-Allow-Origin"));
}

TEST_F(ListE2E, EveryReadableFaceIsListedWithItsStyle) {
  for (auto name : {"sans-regular.ttf", "sans-bold.ttf", "serif-italic.otf", "trio.ttc",
                    "markup-names.ttf", "empty-family.ttf", "no-postscript.ttf", "empty.ttf",
                    "not-a-font.ttf", "random-bytes.ttf", "truncated.ttf"})
    installFont(system(), name);
  for (auto name : {"clash-one.ttf", "clash-two.ttf", "clash-three.ttf"})
    installFont(system() / "Clash", name);
  // The user's copies replace the system's faces of the same names, whole.
  installFont(user(), "sans-bold.ttf");
  installFont(user(), "trio-broken-third.ttc");
  start();

  auto reply = listFonts();
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200u);
  auto objects = parseFlatArray(reply->body);
  ASSERT_TRUE(objects) << reply->body;

  const std::string sans = jsonText("Fixture Sans"), trio = jsonText("Fixture Trio"),
                    clash = jsonText("Fixture Clash");
  // The two "Regular" faces of Fixture Clash make the whole family take the styles cut out
  // of its PostScript names, the third face included.
  std::vector<FlatObject> expected = {
      record("FixtureSans-Regular", system() / "sans-regular.ttf", sans, 5, 400, 0, "Regular"),
      record("FixtureSans-Bold", user() / "sans-bold.ttf", sans, 5, 700, 0, "Bold"),
      record("FixtureSerif-Italic", system() / "serif-italic.otf", jsonText("Fixture Serif"), 5,
             400, 1, "Italic"),
      record("FixtureTrio-Light", user() / "trio-broken-third.ttc", trio, 5, 300, 0, "Light"),
      record("FixtureTrio-Regular", user() / "trio-broken-third.ttc", trio, 5, 400, 0, "Regular"),
      record("FixtureTrio-Bold", system() / "trio.ttc", trio, 5, 700, 0, "Bold"),
      record("FixtureClash-One", system() / "Clash/clash-one.ttf", clash, 5, 400, 0, "On"),
      record("FixtureClash-Two", system() / "Clash/clash-two.ttf", clash, 5, 400, 0, "Two"),
      record("FixtureClash-Three", system() / "Clash/clash-three.ttf", clash, 5, 700, 0, "T"),
      record("FixtureAB-Regular", system() / "markup-names.ttf",
             jsonText("Fixture \\u003cA\\u0026B\\u003e"), 5, 400, 0, "Regular"),
  };
  // Wine's DirectWrite makes no face of a font whose family name is empty (see the font
  // library's own tests); DirectWrite on Windows and FreeType do.
  if (!fontset::runsUnderWine()) {
    expected.push_back(record("FixtureEmpty-Regular", system() / "empty-family.ttf", jsonText(""),
                              5, 400, 0, "Regular"));
  }
  EXPECT_EQ(sorted(*objects), sorted(expected));

  // The faces of each family stand together.
  std::vector<std::string> runs;
  for (const auto& object : *objects)
    if (runs.empty() || runs.back() != object[3].second) runs.push_back(object[3].second);
  EXPECT_EQ(std::set<std::string>(runs.begin(), runs.end()).size(), runs.size());
}

TEST_F(ListE2E, EachRequestSeesTheDirectoriesAnew) {
  start();
  auto before = listFonts();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->body, "[]");
  installFont(user(), "sans-regular.ttf");
  auto after = listFonts();
  ASSERT_TRUE(after);
  auto objects = parseFlatArray(after->body);
  ASSERT_TRUE(objects);
  ASSERT_EQ(objects->size(), 1u);
  EXPECT_EQ((*objects)[0][0].second, "\"FixtureSans-Regular\"");
  fs::remove(user() / "sans-regular.ttf");
  auto gone = listFonts();
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->body, "[]");
}

}  // namespace
}  // namespace vlet::e2e
