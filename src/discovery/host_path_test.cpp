#include "discovery/host_path.h"

#include <gtest/gtest.h>

namespace vlet::discovery {
namespace {

// A client's name is taken apart by the same rules on every host; only a name of which nothing
// remains gives the host's own separator.
TEST(HostPath, BaseName) {
  const std::string separator(1, kPathSeparator);
  struct Case {
    std::string_view in;
    std::string out;
  };
  const Case cases[] = {
      {"", "."},
      {"arial.ttf", "arial.ttf"},
      {"/usr/share/fonts/arial.ttf", "arial.ttf"},
      {"C:\\Windows\\Fonts\\Arial.TTF", "Arial.TTF"},
      {"fonts/arial.ttf//", "arial.ttf"},
      {"fonts\\arial.ttf\\", "arial.ttf"},
      {"C:arial.ttf", "arial.ttf"},
      {"\\\\server\\share\\arial.ttf", "arial.ttf"},
      {"//server/share/arial.ttf", "arial.ttf"},
      {"\\\\server\\share", separator},
      {"C:\\", separator},
      {"///", separator},
      {".", "."},
      {"a/..", ".."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(baseName(c.in), c.out);
  }
}

}  // namespace
}  // namespace vlet::discovery
