// The face endpoint: a face found by its PostScript name by the list's rules, sent as its own
// file or cut out of its collection, and its failures in the error form.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <tuple>

#include "fixtures.h"
#include "font_records/font_file_reader.h"
#include "font_records/vletfont_library.h"
#include "fontset/collection_member.h"
#include "http_client.h"
#include "service_process.h"
#include "sfnt/big_endian.h"
#include "sfnt/layout.h"
#include "testing/sfnt_builder.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;

std::string faceTarget(const std::string& encodedName) {
  return "/font/face?" + signedQuery("/font/face") + "&ps=" + encodedName;
}

// The faces our own font library reads from bytes: PostScript name -> weight.
std::map<std::string, std::int64_t> facesIn(const std::string& bytes) {
  records::FontFamilyTable table;
  std::span<const std::byte> span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
  std::ignore = records::readFontBytes(records::vletfontLibrary(), "face.ttf", span, table);
  std::map<std::string, std::int64_t> faces;
  for (const auto& [family, members] : table)
    for (const auto& [postScript, record] : members)
      faces[postScript] = static_cast<std::int64_t>(record->Weight);
  return faces;
}

class FaceE2E : public FontScenario {
 protected:
  void SetUp() override {
    for (auto name : {"sans-regular.ttf", "serif-italic.otf", "trio.ttc"})
      installFont(system(), name);
    start();
  }
};

TEST_F(FaceE2E, SingleFontFaceIsItsWholeFile) {
  struct Case {
    std::string postScript, file, type;
  };
  const Case cases[] = {
      {"FixtureSans-Regular", "sans-regular.ttf", "font/ttf"},
      {"FixtureSerif-Italic", "serif-italic.otf", "font/otf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.postScript);
    auto reply = request(kPort, "GET", faceTarget(c.postScript));
    ASSERT_TRUE(reply);
    expectDownload(*reply, fileBytes(system() / c.file), c.type, c.file);
  }
}

TEST_F(FaceE2E, CollectionMemberComesAsAFontOfThatFaceAlone) {
  struct Case {
    std::string postScript;
    std::int64_t weight;
  };
  const Case cases[] = {{"FixtureTrio-Light", 300}, {"FixtureTrio-Bold", 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.postScript);
    auto reply = request(kPort, "GET", faceTarget(c.postScript));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    EXPECT_EQ(facesIn(reply->body),
              (std::map<std::string, std::int64_t>{{c.postScript, c.weight}}));
    EXPECT_EQ(reply->header("Content-Length"), std::to_string(reply->body.size()));
    EXPECT_EQ(reply->header("Content-Type"), "font/ttf");
    EXPECT_EQ(reply->header("Content-Disposition"),
              "attachment; filename=" + c.postScript + ".ttf");
    EXPECT_EQ(reply->header("Access-Control-Allow-Methods"), "GET, OPTIONS");
  }
}

// The member is streamed from the collection, and the bytes that arrive are those of the member
// built whole in memory, for every face of the committed collections.
TEST_F(FaceE2E, StreamedMemberIsTheMemberBuiltInMemory) {
  installFont(user(), "trio-broken-third.ttc", "broken/trio-broken-third.ttc");
  struct Case {
    std::string postScript, collection;
    std::uint32_t index;
  };
  // The user directory's collection wins for the faces it lists.
  const Case cases[] = {{"FixtureTrio-Light", "trio-broken-third.ttc", 0},
                        {"FixtureTrio-Regular", "trio-broken-third.ttc", 1},
                        {"FixtureTrio-Bold", "trio.ttc", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.postScript);
    const std::string collection = fileBytes(fs::path(VLET_TEST_FONTS) / c.collection);
    auto member = fontset::extractCollectionMember(sfnt::bytesOf(collection), c.index);
    ASSERT_TRUE(member) << member.error().text;
    auto reply = request(kPort, "GET", faceTarget(c.postScript));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    EXPECT_TRUE(reply->body == member->bytes) << reply->body.size() << " bytes";
  }
}

// A face the list shows can be cut, also from a collection whose later member lists a 'post'
// table running past the end of the file: FreeType opens that face without it, and so is it cut.
TEST_F(FaceE2E, ListedFaceOfADamagedCollectionIsCut) {
  std::string collection = fileBytes(fs::path(VLET_TEST_FONTS) / "trio.ttc");
  const auto size = static_cast<std::uint32_t>(collection.size());
  testkit::changeRecordOf(collection, testkit::faceOffsetTable(sfnt::bytesOf(collection), 2),
                          sfnt::sfntTag("post"),
                          [&](sfnt::TableRecord& post) { post.length = size; });
  std::ofstream(user() / "damaged.ttc", std::ios::binary) << collection;

  auto reply = request(kPort, "GET", faceTarget("FixtureTrio-Bold"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200u) << reply->body;
  EXPECT_EQ(facesIn(reply->body), (std::map<std::string, std::int64_t>{{"FixtureTrio-Bold", 700}}));
  EXPECT_EQ(reply->header("Content-Length"), std::to_string(reply->body.size()));
}

// With fn the face comes from that file alone, even where the list shows it from another;
// the answer is what the same face found by the list's rules would be.
TEST_F(FaceE2E, FaceInsideANamedFileComesFromThatFile) {
  const fs::path userCopy = installFont(user(), "trio-broken-third.ttc", "broken/trio.ttc");
  installFont(user(), "sans-regular.ttf", "mine/sans-regular.ttf");
  std::ofstream(user() / "mine/sans-regular.ttf", std::ios::binary | std::ios::app) << "user's";
  struct Case {
    std::string postScript;
    fs::path file;
    std::uint32_t index;  // in a collection
  };
  const Case cases[] = {{"FixtureTrio-Light", system() / "trio.ttc", 0},
                        {"FixtureTrio-Light", userCopy, 0},
                        {"FixtureTrio-Bold", system() / "trio.ttc", 2},
                        {"FixtureSans-Regular", system() / "sans-regular.ttf", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.postScript + " in " + c.file.string());
    auto reply = request(kPort, "GET", faceTarget(c.postScript) + "&fn=" + pathValue(c.file));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u) << reply->body;
    const std::string bytes = fileBytes(c.file);
    if (c.file.extension() != ".ttc") {
      expectDownload(*reply, bytes, "font/ttf", c.file.filename().string());
      continue;
    }
    auto member = fontset::extractCollectionMember(sfnt::bytesOf(bytes), c.index);
    ASSERT_TRUE(member) << member.error().text;
    EXPECT_TRUE(reply->body == member->bytes) << reply->body.size() << " bytes";
  }
}

TEST_F(FaceE2E, FaceInsideANamedFileFailsInTheErrorForm) {
  fs::create_directories(system() / "folder.ttf");
  installFont(system(), "not-a-font.ttf");
  std::ofstream(system() / "notes.txt") << "not a font";
  const fs::path outside = installFont(dir_.path() / "elsewhere", "sans-bold.ttf");
  struct Case {
    std::string query, body;
  };
  const Case cases[] = {
      {"&ps=FixtureSans-Regular&fn=" + pathValue(system() / "trio.ttc"),
       "cannot find face 'FixtureSans-Regular' in user or system directories\n"},
      {"&ps=FixtureSans-Bold&fn=" + pathValue(outside),
       "cannot find font 'sans-bold.ttf' in user or system directories\n"},
      {"&ps=FixtureSans-Regular&fn=sans-regular.ttf",
       "cannot find font 'sans-regular.ttf' in user or system directories\n"},
      {"&ps=FixtureSans-Regular&fn=" + pathValue(system() / "folder.ttf"),
       "cannot find font 'folder.ttf' in user or system directories\n"},
      {"&ps=FixtureSans-Regular&fn=" + pathValue(system() / "notes.txt"),
       "cannot find font 'notes.txt' in user or system directories\n"},
      {"&ps=FixtureSans-Regular&fn=" + pathValue(system() / "not-a-font.ttf"),
       "cannot find face 'FixtureSans-Regular' in user or system directories\n"},
      {"&fn=" + pathValue(system() / "trio.ttc"), "face name can not be empty\n"},
      {"&ps=&fn=" + pathValue(outside), "face name can not be empty\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto reply = request(kPort, "GET", "/font/face?" + signedQuery("/font/face") + c.query);
    ASSERT_TRUE(reply);
    expectErrorForm(*reply, c.body);
  }
}

TEST_F(FaceE2E, HeadAnnouncesTheMemberWithoutSendingIt) {
  auto whole = request(kPort, "GET", faceTarget("FixtureTrio-Regular"));
  auto head = request(kPort, "HEAD", faceTarget("FixtureTrio-Regular"));
  ASSERT_TRUE(whole && head);
  EXPECT_EQ(head->status, 200u);
  EXPECT_EQ(head->header("Content-Length"), std::to_string(whole->body.size()));
  EXPECT_EQ(head->header("Content-Type"), "font/ttf");
  EXPECT_EQ(head->body, "");
}

TEST_F(FaceE2E, FacesAreReadAfreshAndTheUserDirectoryWins) {
  const std::string missing = "cannot find face 'FixtureSans-Bold' in user or system directories\n";
  auto before = request(kPort, "GET", faceTarget("FixtureSans-Bold"));
  ASSERT_TRUE(before);
  EXPECT_EQ(before->body, missing);

  // Installed a moment ago; and a user's copy of a system face, told apart by a tail.
  fs::path bold = installFont(user(), "sans-bold.ttf");
  fs::path regular = installFont(user(), "sans-regular.ttf", "mine/sans-regular.ttf");
  std::ofstream(regular, std::ios::binary | std::ios::app) << "user's copy";
  struct Case {
    std::string postScript;
    fs::path file;
  };
  const Case cases[] = {{"FixtureSans-Bold", bold}, {"FixtureSans-Regular", regular}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.postScript);
    auto reply = request(kPort, "GET", faceTarget(c.postScript));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    EXPECT_EQ(reply->body, fileBytes(c.file));
  }
}

TEST_F(FaceE2E, FailuresUseTheErrorForm) {
  struct Case {
    std::string target, body;
  };
  const Case cases[] = {
      {"/font/face?ps=FixtureTrio-Bold", "time wrong\n"},
      {"/font/face?" + signedQuery("/font/file") + "&ps=FixtureTrio-Bold", "sign wrong\n"},
      {"/font/face?" + signedQuery("/font/face"), "face name can not be empty\n"},
      // Names are compared as exact bytes, and a file name is no face name.
      {faceTarget("fixturetrio-bold"),
       "cannot find face 'fixturetrio-bold' in user or system directories\n"},
      {faceTarget("trio.ttc"), "cannot find face 'trio.ttc' in user or system directories\n"},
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
