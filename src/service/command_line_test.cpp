#include "service/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlet {
namespace {

TEST(CommandLine, OnlyNoArgumentsOrOneKnownOptionIsUnderstood) {
  struct Case {
    std::vector<const char*> arguments;
    Invocation expected;
  };
  const Case cases[] = {
      {{}, Invocation::kServe},
      {{"--help"}, Invocation::kHelp},
      {{"--version"}, Invocation::kVersion},
      // Near misses must not start a service either.
      {{"-h"}, Invocation::kMistake},
      {{"--HELP"}, Invocation::kMistake},
      {{"--help="}, Invocation::kMistake},
      {{""}, Invocation::kMistake},
      {{"serve"}, Invocation::kMistake},
      {{"--help", "--version"}, Invocation::kMistake},
      {{"--version", "extra"}, Invocation::kMistake},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string("[") + argument + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(parseCommandLine(c.arguments), c.expected);
  }
}

TEST(CommandLine, UsageNamesTheDirectoriesItIsGivenAndTheKeySetting) {
  const std::string usage = usageText({"/sys fonts", "/home/u/.local/share/fonts"});
  EXPECT_TRUE(usage.starts_with("Usage: vlet [--help | --version]\n")) << usage;
  EXPECT_NE(usage.find("\n  /sys fonts\n  /home/u/.local/share/fonts\n"), std::string::npos)
      << usage;
  for (const char* named : {"VLET_SIGN_KEY", "vlet.key", "vlet.lock", "31248", "49968"})
    EXPECT_NE(usage.find(named), std::string::npos) << named;
  EXPECT_EQ(versionText("v1.0.2"), "vlet v1.0.2\n");
}

}  // namespace
}  // namespace vlet
