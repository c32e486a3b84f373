#include "base/file_name.h"

#include <gtest/gtest.h>

namespace vlet {
namespace {

TEST(FileName, StripExtension) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"arial.ttf", "arial"}, {"a.b.ttf", "a.b"},   {".ttf", ""},
      {"arial.", "arial"},    {"arial", "arial"},   {"", ""},
      {"a.b/c", "a.b/c"},     {"a.b\\c", "a.b\\c"}, {"d/a.ttf", "d/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(stripExtension(c.in), c.out);
  }
}

}  // namespace
}  // namespace vlet
