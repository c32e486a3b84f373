// The font list and what only POSIX hosts let a test put in the font directories (FIFOs,
// devices, links), and the fonts a Debian system has installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixtures.h"
#include "font_list_records.h"
#include "http_client.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;

class ListPosixE2E : public FontScenario {};

// A FIFO, a device or a link to a directory named like a font is left out like any file that
// holds no font; opening the FIFO must not wait for a writer, or this and every later list
// would hang.
TEST_F(ListPosixE2E, SpecialFilesNamedLikeFontsAreLeftOut) {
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
TEST_F(ListPosixE2E, LinkedFontDirectoryIsListed) {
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
