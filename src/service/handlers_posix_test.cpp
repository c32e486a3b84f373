// The routes when the process runs out of descriptors or meets a file that fails to read, which
// only POSIX hosts let a test bring about, and what a face answer holds in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "service/testing/route_answers.h"
#include "sfnt/layout.h"
#include "testing/descriptors_exhausted_posix.h"
#include "testing/scoped_env.h"
#include "testing/sfnt_builder.h"
#include "testing/temp_dir.h"

namespace vlet {
namespace {

using testing_support::routeAnswer;
using testing_support::signedRequest;

// A service that cannot open files must say so, not answer "no fonts" as a success.
TEST(Handlers, OutOfDescriptorsIsAnErrorNotAnEmptyFontSet) {
  const testkit::TempDir dir("handlers");
  const std::filesystem::path& root = dir.path();
  std::filesystem::create_directories(root / "Fonts");
  std::ofstream(root / "Fonts" / "a.ttf") << "font";
  const testkit::ScopedEnv windir("windir", root.string());
  const testkit::ScopedEnv localAppData("localappdata", root.string());
  const std::string failure = "open " + (root / "Fonts").string() + ": Too many open files\n";
  struct Case {
    const char* name;
    http::Request request;
  };
  const Case cases[] = {
      {"list", signedRequest("/font/list")},
      {"file", signedRequest("/font/file", "&fn=a.ttf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http::Response response;
    {
      testkit::DescriptorsExhausted exhausted;
      response = routeAnswer(c.request);
    }
    EXPECT_EQ(response.status, 500u);
    EXPECT_EQ(response.body, failure);
  }
}

// A font file whose first bytes cannot be read is answered with the error form, never with a
// download of what could not be read. Reading this process's own memory from its start fails
// (nothing is mapped at address 0), though the file opens as a regular one.
TEST(Handlers, FileWhoseStartCannotBeReadIsAnError) {
  const testkit::TempDir dir("unreadable");
  const std::filesystem::path& root = dir.path();
  std::filesystem::create_directories(root / "Fonts");
  const auto link = root / "Fonts" / "unreadable.ttf";
  std::filesystem::create_symlink("/proc/self/mem", link);
  const testkit::ScopedEnv windir("windir", root.string());
  const testkit::ScopedEnv localAppData("localappdata", root.string());

  http::Response response = routeAnswer(signedRequest("/font/file", "&fn=unreadable.ttf"));
  EXPECT_EQ(response.status, 500u);
  EXPECT_EQ(response.body, "read " + link.string() + ": read: Input/output error\n");
  EXPECT_FALSE(response.file.has_value());
}

// The requested name goes into the download's header; a ";" in it must not add a parameter
// that a browser would take for the file's name.
TEST(Handlers, FileNameCannotAddAParameterToTheDownloadHeader) {
  const testkit::TempDir dir("semicolon");
  const std::filesystem::path& root = dir.path();
  std::filesystem::create_directories(root / "Fonts");
  std::ofstream(root / "Fonts" / "semi;filename=evil.exe.ttf") << "font";
  const testkit::ScopedEnv windir("windir", root.string());
  const testkit::ScopedEnv localAppData("localappdata", root.string());

  http::Response response =
      routeAnswer(signedRequest("/font/file", "&fn=semi%3Bfilename%3Devil.exe.ttf"));
  EXPECT_EQ(response.status, 200u);
  const std::string* disposition = response.find("Content-Disposition");
  EXPECT_EQ(disposition != nullptr ? *disposition : "(none)",
            "attachment; filename=\"semi;filename=evil.exe.ttf\"; "
            "filename*=UTF-8''semi%3Bfilename%3Devil.exe.ttf");
}

// A face of a large collection goes out streamed from the file: the answer holds its table
// directory and where its tables lie, not the tables, however long they are. Twenty clients
// that never read a 25 MB face used to keep twenty copies of it.
TEST(Handlers, CollectionFaceIsStreamedNotHeld) {
  const testkit::TempDir dir("face");
  const std::filesystem::path& root = dir.path();
  std::filesystem::create_directories(root / "Fonts");
  // trio.ttc with 8 MiB more, taken by face 0's 'glyf', which opening a face only locates.
  std::ifstream in(std::filesystem::path(VLET_TEST_FONTS) / "trio.ttc", std::ios::binary);
  std::string collection{std::istreambuf_iterator<char>(in), {}};
  constexpr std::uint32_t kLong = 8u << 20;
  std::uint32_t glyfEnd = 0;
  testkit::changeRecordOf(collection, testkit::faceOffsetTable(sfnt::bytesOf(collection), 0),
                          sfnt::sfntTag("glyf"), [&](sfnt::TableRecord& glyf) {
                            glyf.length = kLong;
                            glyfEnd = glyf.offset + kLong;
                          });
  collection.resize(glyfEnd + collection.size());
  std::ofstream(root / "Fonts" / "long.ttc", std::ios::binary) << collection;
  const testkit::ScopedEnv windir("windir", root.string());
  const testkit::ScopedEnv localAppData("localappdata", root.string());

  http::Response response = routeAnswer(signedRequest("/font/face", "&ps=FixtureTrio-Light"));

  ASSERT_EQ(response.status, 200u) << response.body;
  const std::uint64_t size = std::stoull(*response.find("Content-Length"));
  EXPECT_GT(size, kLong);
  EXPECT_EQ(response.body.size(), 0u);
  ASSERT_TRUE(response.file);
  EXPECT_EQ(response.file->size, size);
  const std::size_t held =
      response.file->held.size() + response.file->parts.size() * sizeof(http::BodyPart);
  EXPECT_LT(held, 4096u);
}

}  // namespace
}  // namespace vlet
