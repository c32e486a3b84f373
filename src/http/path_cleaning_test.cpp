#include "http/path_cleaning.h"

#include <gtest/gtest.h>

namespace vlet::http {
namespace {

TEST(DecodePath, DecodesEscapesAndRejectsBadOnes) {
  struct Case {
    std::string raw;
    std::string decoded;  // empty when `error` is set
    std::string error;
  };
  const Case cases[] = {
      {"/font/version", "/font/version", ""},
      {"/a%20b/%2F%2f", "/a b///", ""},
      {"/a+b", "/a+b", ""},
      {"/%00%ff", std::string("/\0\xff", 3), ""},
      {"/%", "", "decode path: invalid escape \"%\""},
      {"/%4", "", "decode path: invalid escape \"%4\""},
      {"/%zz/x", "", "decode path: invalid escape \"%zz\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    auto decoded = decodePath(c.raw);
    if (!c.error.empty()) {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().text, c.error);
      continue;
    }
    ASSERT_TRUE(decoded) << decoded.error().text;
    EXPECT_EQ(*decoded, c.decoded);
  }
}

// isCleanRequestPath is asked the same question of the same table: whether the path is its own
// clean form.
TEST(CleanRequestPath, ResolvesDotsAndFoldsSlashes) {
  struct Case {
    std::string path;
    std::string clean;
  };
  const Case cases[] = {
      {"", "/"},
      {"/", "/"},
      {"/font/version", "/font/version"},
      {"/font/version/", "/font/version/"},
      {"/font//version", "/font/version"},
      {"//font/version", "/font/version"},
      {"/font/./version", "/font/version"},
      {"/font/x/../version", "/font/version"},
      {"/../../font", "/font"},
      {"/a/..", "/"},
      {"/a/../", "/"},
      {"/a/.", "/a"},
      {"/a/./", "/a/"},
      {"/a//", "/a/"},
      {"font", "/font"},
      {"/a/...", "/a/..."},
      {"/.", "/"},
      {"/..", "/"},
      {"//", "/"},
      {"/.a/b./..c", "/.a/b./..c"},
      {"/a/../b/", "/b/"},
      {"/a/b//", "/a/b/"},
      {"/a/./b", "/a/b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(cleanRequestPath(c.path), c.clean);
    EXPECT_EQ(isCleanRequestPath(c.path), c.clean == c.path);
  }
}

TEST(EscapePath, KeepsPathCharactersAndEscapesTheRest) {
  EXPECT_EQ(escapePath("/a-b_c.d~e/$&+,:;=@"), "/a-b_c.d~e/$&+,:;=@");
  EXPECT_EQ(escapePath("/a b?#%\"<\n\xc3\xa9"), "/a%20b%3F%23%25%22%3C%0A%C3%A9");
}

}  // namespace
}  // namespace vlet::http
