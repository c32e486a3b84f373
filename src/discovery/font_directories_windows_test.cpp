#include <gtest/gtest.h>

#include <optional>

#include "discovery/font_directories.h"
#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

using testing_support::ScopedEnv;

TEST(FontDirs, FromEnvironment) {
  struct Case {
    std::optional<std::string> windir, localAppData;
    std::string system, user;
  };
  const Case cases[] = {
      {"C:\\Windows", "C:\\Users\\a\\AppData\\Local", "C:\\Windows\\Fonts",
       "C:\\Users\\a\\AppData\\Local\\Microsoft\\Windows\\Fonts"},
      {"C:\\Windows\\", "C:\\Users\\a\\AppData\\Local\\", "C:\\Windows\\Fonts",
       "C:\\Users\\a\\AppData\\Local\\Microsoft\\Windows\\Fonts"},
      {"C:/Windows/", "C:/Users/a\\AppData//Local", "C:\\Windows\\Fonts",
       "C:\\Users\\a\\AppData\\Local\\Microsoft\\Windows\\Fonts"},
      {"C:\\Windows\\System32\\..", "\\\\server\\home\\a", "C:\\Windows\\Fonts",
       "\\\\server\\home\\a\\Microsoft\\Windows\\Fonts"},
      {{}, {}, "Fonts", "Microsoft\\Windows\\Fonts"},
      {"", "", "Fonts", "Microsoft\\Windows\\Fonts"},
      {"rel", "rel2", "rel\\Fonts", "rel2\\Microsoft\\Windows\\Fonts"},
      {"D:", "D:", "D:Fonts", "D:Microsoft\\Windows\\Fonts"},
      {"C:\\\xC3\x89t\xC3\xA9", {}, "C:\\\xC3\x89t\xC3\xA9\\Fonts", "Microsoft\\Windows\\Fonts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system + " " + c.user);
    ScopedEnv windir("windir", c.windir);
    ScopedEnv localAppData("localappdata", c.localAppData);
    EXPECT_EQ(getFontDirectories(), (std::vector<std::string>{c.system, c.user}));
  }
}

// Windows finds a variable whatever the letter case of its name, and so must the service: the
// system itself sets "windir" in lower case, while "LOCALAPPDATA" is usually in upper case.
TEST(FontDirs, VariableNamesInAnyLetterCase) {
  ScopedEnv windir("WinDir", "C:\\W");
  ScopedEnv localAppData("LOCALAPPDATA", "C:\\L");
  EXPECT_EQ(getFontDirectories(),
            (std::vector<std::string>{"C:\\W\\Fonts", "C:\\L\\Microsoft\\Windows\\Fonts"}));
}

}  // namespace
}  // namespace vlet::discovery
