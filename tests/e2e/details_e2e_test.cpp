// The details endpoint: one face found by its PostScript name, by the list's rules or inside the
// file fn names, described as one JSON object read from its file; and its failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "face_details/face_details.h"
#include "fixtures.h"
#include "font_list_records.h"
#include "http_client.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;

std::string detailsTarget(const std::string& query) {
  return "/font/details?" + signedQuery("/font/details") + query;
}

// What the readers make of face index of the file at path, read whole into memory: the answer
// the route must give from its positioned reads.
std::string detailsInMemory(const fs::path& path, const std::string& postScript,
                            const std::string& family, std::uint32_t index) {
  const std::string bytes = fileBytes(path);
  details::BytesTableSource tables(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, index);
  const std::string listedPath = fs::path(path).make_preferred().string();
  return details::detailsJson({postScript, family, listedPath, index}, tables);
}

// The members every answer opens with: the face's record's names and path, and its index.
std::string identityOf(const std::string& postScript, const std::string& family,
                       const fs::path& path, std::uint32_t index) {
  return "{\"PostScript\":" + jsonText(postScript) + ",\"FamilyName\":" + jsonText(family) +
         ",\"Path\":" + jsonPath(path) + ",\"FaceIndex\":" + std::to_string(index) + ",";
}

class DetailsE2E : public FontScenario {
 protected:
  void SetUp() override {
    for (auto name : {"sans-regular.ttf", "serif-italic.otf", "trio.ttc"})
      installFont(system(), name);
    // The user's copy of the collection, whose third face is broken, replaces the system's
    // first two faces in the list.
    userTrio_ = installFont(user(), "trio-broken-third.ttc", "Copies/trio.ttc");
    start();
  }
  fs::path userTrio_;
};

TEST_F(DetailsE2E, FaceIsDescribedFromItsFile) {
  struct Case {
    std::string postScript, family;
    fs::path file;  // the face's file: where the list shows it, or fn when withFile
    std::uint32_t index;
    bool withFile;
    std::vector<std::string> members;  // members its fixture really has
  };
  const Case cases[] = {
      {"FixtureSans-Regular",
       "Fixture Sans",
       system() / "sans-regular.ttf",
       0,
       false,
       {"\"Format\":\"TrueType\"", "\"Glyphs\":2", "\"UnitsPerEm\":1000", "\"Axes\":[]",
        "\"Instances\":[]", "\"Unicode\":[[65,65]]"}},
      {"FixtureSerif-Italic",
       "Fixture Serif",
       system() / "serif-italic.otf",
       0,
       false,
       {"\"Format\":\"CFF\"", "\"UnitsPerEm\":1000"}},
      {"FixtureTrio-Light", "Fixture Trio", userTrio_, 0, false, {"\"Format\":\"TrueType\""}},
      {"FixtureTrio-Bold", "Fixture Trio", system() / "trio.ttc", 2, false, {"\"Glyphs\":2"}},
      // With fn, the face of that file, although the list shows the user's.
      {"FixtureTrio-Light",
       "Fixture Trio",
       system() / "trio.ttc",
       0,
       true,
       {"\"Format\":\"TrueType\""}},
      {"FixtureTrio-Regular", "Fixture Trio", system() / "trio.ttc", 1, true, {"\"Glyphs\":2"}},
      {"FixtureTrio-Regular", "Fixture Trio", userTrio_, 1, true, {"\"Glyphs\":2"}},
      {"FixtureSans-Regular",
       "Fixture Sans",
       system() / "sans-regular.ttf",
       0,
       true,
       {"\"Unicode\":[[65,65]]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.postScript + (c.withFile ? " in " : " by the list, in ") + c.file.string());
    std::string query = "&ps=" + queryValue(c.postScript);
    if (c.withFile) query += "&fn=" + pathValue(c.file);
    auto reply = request(kPort, "GET", detailsTarget(query));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200u) << reply->body;
    EXPECT_EQ(reply->header("Content-Type"), "application/json;charset=UTF-8");
    EXPECT_EQ(reply->header("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(reply->header("Access-Control-Allow-Methods"), "GET, OPTIONS");
    EXPECT_EQ(reply->header("Content-Length"), std::to_string(reply->body.size()));
    EXPECT_TRUE(reply->body.starts_with(identityOf(c.postScript, c.family, c.file, c.index)))
        << reply->body;
    for (const std::string& member : c.members)
      EXPECT_NE(reply->body.find(member), std::string::npos) << member << " in " << reply->body;
    EXPECT_EQ(reply->body, detailsInMemory(c.file, c.postScript, c.family, c.index));
  }
}

// The fixtures made for the details: each member that its tables hold arrives through the
// route's reads of the file. An older copy of the variable font has its very names, so fn alone
// reaches whichever of the two the list does not show.
TEST_F(DetailsE2E, VariableColourAndLocalizedFacesAreDescribed) {
  const fs::path flex = installFont(system(), "variable-two-axes.ttf");
  const fs::path copy = installFont(system(), "variable-two-axes.ttf", "Old/flex.ttf");
  const fs::path damaged = installFont(system(), "variable-damaged-fvar.ttf");
  const fs::path cff2 = installFont(system(), "variable-cff2.otf");
  const fs::path local = installFont(user(), "localized-names.ttf");
  const fs::path colour = installFont(user(), "colour-stubs.ttf");
  struct Case {
    std::string postScript, family;
    fs::path file;
    std::vector<std::string> members;
  };
  const Case cases[] = {
      {"FixtureFlex-Regular",
       "Fixture Flex",
       flex,
       {"\"Format\":\"TrueType\"",
        "\"Axes\":[{\"Tag\":\"wght\",\"Name\":\"Weight\",\"Min\":100,\"Default\":400,"
        "\"Max\":900,\"Hidden\":false},{\"Tag\":\"XOPQ\"",
        "{\"Name\":\"Thin\",\"PostScript\":\"FixtureFlex-Thin\",\"Coordinates\":{\"wght\":100,"}},
      {"FixtureFlex-Regular", "Fixture Flex", copy, {"\"Tag\":\"wght\""}},
      {"FixtureFlexDamaged-Regular",
       "Fixture Flex Damaged",
       damaged,
       {"{\"Name\":\"Black\",\"PostScript\":\"FixtureFlexDamaged-Black\""}},
      {"FixtureFlexCFF2-Regular", "Fixture Flex CFF2", cff2, {"\"Format\":\"CFF2\""}},
      {"FixtureLocal-Regular",
       "Fixture Local",
       local,
       {"\"de-DE\":\"Fixture Lokal\"", "\"nds\":\"Fixture Platt\""}},
      {"FixtureColour-Regular",
       "Fixture Colour",
       colour,
       {"\"Color\":[\"COLRv0\",\"COLRv1\",\"SVG\",\"sbix\",\"CBDT\"]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    auto reply =
        request(kPort, "GET", detailsTarget("&ps=" + c.postScript + "&fn=" + pathValue(c.file)));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200u) << reply->body;
    for (const std::string& member : c.members)
      EXPECT_NE(reply->body.find(member), std::string::npos) << member << " in " << reply->body;
    EXPECT_EQ(reply->body, detailsInMemory(c.file, c.postScript, c.family, 0));
  }
}

TEST_F(DetailsE2E, HeadAnnouncesTheAnswerWithoutSendingIt) {
  const std::string query = "&ps=FixtureTrio-Bold&fn=" + pathValue(system() / "trio.ttc");
  auto whole = request(kPort, "GET", detailsTarget(query));
  auto head = request(kPort, "HEAD", detailsTarget(query));
  ASSERT_TRUE(whole && head);
  EXPECT_EQ(head->status, 200u);
  EXPECT_EQ(head->header("Content-Length"), std::to_string(whole->body.size()));
  EXPECT_EQ(head->body, "");
}

TEST_F(DetailsE2E, FailuresUseTheErrorForm) {
  fs::create_directories(system() / "folder.ttf");
  installFont(system(), "not-a-font.ttf");
  std::ofstream(system() / "notes.txt") << "not a font";
  const fs::path outside = installFont(dir_.path() / "elsewhere", "sans-bold.ttf");
  const std::string trio = pathValue(system() / "trio.ttc");
  struct Case {
    std::string target, body;
  };
  const Case cases[] = {
      {"/font/details?ps=FixtureTrio-Bold", "time wrong\n"},
      {"/font/details?" + signedQuery("/font/face") + "&ps=FixtureTrio-Bold", "sign wrong\n"},
      {detailsTarget(""), "face name can not be empty\n"},
      {detailsTarget("&ps="), "face name can not be empty\n"},
      {detailsTarget("&fn=" + trio), "face name can not be empty\n"},
      {detailsTarget("&ps=FixtureSans-Bold"),
       "cannot find face 'FixtureSans-Bold' in user or system directories\n"},
      // Names are compared as exact bytes, and a file name is no face name.
      {detailsTarget("&ps=fixturetrio-bold"),
       "cannot find face 'fixturetrio-bold' in user or system directories\n"},
      {detailsTarget("&ps=FixtureSans-Regular&fn=" + trio),
       "cannot find face 'FixtureSans-Regular' in user or system directories\n"},
      {detailsTarget("&ps=FixtureSans-Bold&fn=" + pathValue(outside)),
       "cannot find font 'sans-bold.ttf' in user or system directories\n"},
      {detailsTarget("&ps=FixtureTrio-Bold&fn=trio.ttc"),
       "cannot find font 'trio.ttc' in user or system directories\n"},
      {detailsTarget("&ps=FixtureTrio-Bold&fn=" + pathValue(system() / "folder.ttf")),
       "cannot find font 'folder.ttf' in user or system directories\n"},
      {detailsTarget("&ps=FixtureTrio-Bold&fn=" + pathValue(system() / "notes.txt")),
       "cannot find font 'notes.txt' in user or system directories\n"},
      {detailsTarget("&ps=FixtureTrio-Bold&fn=" + pathValue(system() / "not-a-font.ttf")),
       "cannot find face 'FixtureTrio-Bold' in user or system directories\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    for (const char* method : {"GET", "POST"}) {
      auto reply = request(kPort, method, c.target);
      ASSERT_TRUE(reply);
      expectErrorForm(*reply, c.body);
    }
  }
}

}  // namespace
}  // namespace vlet::e2e
