#include <gtest/gtest.h>

#include <optional>

#include "discovery/font_directories.h"
#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

using testing_support::ScopedEnv;

TEST(FontDirs, FromEnvironment) {
  struct Case {
    std::optional<std::string> windir, localAppData, dataHome, home;
    std::string system, user;
  };
  const Case cases[] = {
      {"/w", "/l", "/d", "/h", "/w/Fonts", "/l/Microsoft/Windows/Fonts"},
      {"/w/", "/l//x/..", {}, {}, "/w/Fonts", "/l/Microsoft/Windows/Fonts"},
      {"rel", "rel2", {}, {}, "rel/Fonts", "rel2/Microsoft/Windows/Fonts"},
      {{}, {}, "/d", "/h", "/usr/share/fonts", "/d/fonts"},
      {"", "", "", "/h/", "/usr/share/fonts", "/h/.local/share/fonts"},
      {{}, {}, {}, "/h", "/usr/share/fonts", "/h/.local/share/fonts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system + " " + c.user);
    ScopedEnv windir("windir", c.windir);
    ScopedEnv localAppData("localappdata", c.localAppData);
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(getFontDirectories(), (std::vector<std::string>{c.system, c.user}));
  }
}

}  // namespace
}  // namespace vlet::discovery
