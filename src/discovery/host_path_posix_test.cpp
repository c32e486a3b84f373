// Path rules of POSIX hosts: one separator, a backslash an ordinary byte of a name, letter case
// significant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "discovery/host_path.h"

namespace vlet::discovery {
namespace {

TEST(HostPath, Normalize) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"", "."},
      {"/", "/"},
      {"a//b/", "a/b"},
      {"./a/./b/.", "a/b"},
      {"a/../b", "b"},
      {"a/..", "."},
      {"../../a", "../../a"},
      {"a/../../b", "../b"},
      {"/../a", "/a"},
      {"/a/b/../../..", "/"},
      {"a\\..\\b", "a\\..\\b"},  // a backslash is a name byte here
      {"...", "..."},
      {"C:", "C:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(normalizeHostPath(c.in), c.out);
  }
}

TEST(HostPath, Join) {
  EXPECT_EQ(joinPath({"/usr/", "", "share//fonts/"}), "/usr/share/fonts");
  EXPECT_EQ(joinPath({"", "Microsoft", "Windows", "Fonts"}), "Microsoft/Windows/Fonts");
  EXPECT_EQ(joinPath({"a", "..", "..", "b"}), "../b");
  EXPECT_EQ(joinPath({"", ""}), "");
  EXPECT_EQ(joinPath({"C:", "Fonts"}), "C:/Fonts");  // no drives here
}

TEST(HostPath, InsideDirectory) {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  struct Case {
    std::string path, directory;
    bool inside;
  };
  const Case cases[] = {
      {"/f/a.ttf", "/f", true},
      {"/f/sub/a.ttf", "/f/", true},
      {"//f/./sub/../a.ttf", "/f", true},
      {"/f", "/f", false},
      {"/f/", "/f", false},
      {"/fonts/a.ttf", "/f", false},
      {"/F/a.ttf", "/f", false},  // names differ by case on this host
      {"/f/../../../etc/x.ttf", "/f", false},
      {"/f/..\\..\\etc\\x.ttf", "/f", true},  // one odd name inside /f, not a way out
      {"/a.ttf", "/", true},
      {"a.ttf", cwd, true},
      {std::string(cwd) + "/x/a.ttf", "x", true},
      {"../a.ttf", cwd, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " in " + c.directory);
    EXPECT_EQ(isInsideDirectory(c.path, c.directory), c.inside);
  }
}

TEST(HostPath, MakeAbsolute) {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(makeAbsolute("/a/./b/"), "/a/b");
  EXPECT_EQ(makeAbsolute("x//y"), std::string(cwd) + "/x/y");
  EXPECT_EQ(makeAbsolute("C:x"), std::string(cwd) + "/C:x");
}

}  // namespace
}  // namespace vlet::discovery
