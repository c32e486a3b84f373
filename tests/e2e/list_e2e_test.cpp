// The font list endpoint over fixture font directories: what a client gets for each kind of
// installed font, good or broken.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

#include "fixtures.h"
#include "flat_json.h"
#include "http_client.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;
constexpr int kPort = 31248;

std::optional<Reply> listFonts() {
  return request(kPort, "GET", "/font/list?" + signedQuery("/font/list"));
}

std::string jsonText(const std::string& text) { return "\"" + text + "\""; }

FlatObject record(const std::string& postScript, const fs::path& path, const std::string& family,
                  int stretch, int weight, int slant, const std::string& style) {
  std::string fileName = path.filename().string();
  return {{"PostScript", jsonText(postScript)},
          {"FileName", jsonText(fileName)},
          {"FontName", jsonText(fileName.substr(0, fileName.rfind('.')))},
          {"FamilyName", family},
          {"Stretch", std::to_string(stretch)},
          {"Weight", std::to_string(weight)},
          {"Slant", std::to_string(slant)},
          {"Style", jsonText(style)},
          {"Path", jsonText(path.string())}};
}

std::vector<FlatObject> sorted(std::vector<FlatObject> objects) {
  std::sort(objects.begin(), objects.end());
  return objects;
}

class ListE2E : public testing::Test {
 protected:
  void start() {
    service_.emplace(dir_.path(), standardEnvironment(dir_.path()));
    ASSERT_TRUE(service_->waitUntilListening(kPort)) << service_->standardError();
  }
  fs::path system() const { return systemFontDir(dir_.path()); }
  fs::path user() const { return userFontDir(dir_.path()); }

  TempDir dir_;
  std::optional<ServiceProcess> service_;
};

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
      record("FixtureEmpty-Regular", system() / "empty-family.ttf", jsonText(""), 5, 400, 0,
             "Regular"),
  };
  EXPECT_EQ(sorted(*objects), sorted(expected));

  // The faces of each family stand together.
  std::vector<std::string> runs;
  for (const auto& object : *objects)
    if (runs.empty() || runs.back() != object[3].second) runs.push_back(object[3].second);
  EXPECT_EQ(std::set<std::string>(runs.begin(), runs.end()).size(), runs.size());
}

// A FIFO, a device or a link to a directory named like a font is left out like any file that
// holds no font; opening the FIFO must not wait for a writer, or this and every later list
// would hang.
TEST_F(ListE2E, SpecialFilesNamedLikeFontsAreLeftOut) {
  installFont(system(), "sans-regular.ttf");
  ASSERT_EQ(::mkfifo((system() / "a.ttf").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", system() / "zero.ttf");
  fs::create_symlink(system(), system() / "loop.ttf");
  start();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    auto reply = listFonts();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200u);
    auto objects = parseFlatArray(reply->body);
    ASSERT_TRUE(objects) << reply->body;
    EXPECT_EQ(*objects,
              (std::vector<FlatObject>{record("FixtureSans-Regular", system() / "sans-regular.ttf",
                                              jsonText("Fixture Sans"), 5, 400, 0, "Regular")}));
  }
}

// A font directory that is a link to a folder elsewhere (a synced folder) is listed.
TEST_F(ListE2E, LinkedFontDirectoryIsListed) {
  fs::path synced = dir_.path() / "synced";
  installFont(synced, "sans-regular.ttf");
  fs::create_directories(system().parent_path());
  fs::create_directory_symlink(synced, system());
  start();
  auto reply = listFonts();
  ASSERT_TRUE(reply);
  auto objects = parseFlatArray(reply->body);
  ASSERT_TRUE(objects) << reply->body;
  EXPECT_EQ(*objects,
            (std::vector<FlatObject>{record("FixtureSans-Regular", system() / "sans-regular.ttf",
                                            jsonText("Fixture Sans"), 5, 400, 0, "Regular")}));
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

// The fonts a Debian package installs, read through the default system font directory.
TEST(ListE2EInstalledFonts, EveryRecordIsWellFormedAndInsideTheDirectories) {
  if (!fs::exists("/usr/share/fonts/truetype/dejavu")) GTEST_SKIP() << "fonts-dejavu-core missing";
  TempDir dir;
  auto env = standardEnvironment(dir.path());
  env.erase("windir");
  env.erase("localappdata");
  ServiceProcess service(dir.path(), env);
  ASSERT_TRUE(service.waitUntilListening(kPort));
  auto reply = listFonts();
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200u);
  auto objects = parseFlatArray(reply->body);
  ASSERT_TRUE(objects) << reply->body.substr(0, 200);
  ASSERT_FALSE(objects->empty());
  const std::vector<std::string> members = {"PostScript", "FileName", "FontName",
                                            "FamilyName", "Stretch",  "Weight",
                                            "Slant",      "Style",    "Path"};
  bool sawDejaVu = false;
  for (const auto& object : *objects) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object) keys.push_back(key);
    EXPECT_EQ(keys, members);
    EXPECT_TRUE(object[8].second.starts_with("\"/usr/share/fonts/")) << object[8].second;
    sawDejaVu = sawDejaVu || object[3].second == "\"DejaVu Sans\"";
  }
  EXPECT_TRUE(sawDejaVu);
}

}  // namespace
}  // namespace vlet::e2e
