#include "service/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/font_directories.h"
#include "release/release.h"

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
      {{"-h"}, Invocation::kHelp},
      // Near misses must not start a service either.
      {{"-H"}, Invocation::kMistake},
      {{"-v"}, Invocation::kMistake},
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
  const std::string usage = usageText({}, {"/sys fonts", "/home/u/.local/share/fonts"});
  EXPECT_TRUE(usage.starts_with("Usage: vlet [-h | --help | --version]\n")) << usage;
  EXPECT_NE(usage.find("\n  /sys fonts\n  /home/u/.local/share/fonts\n"), std::string::npos)
      << usage;
  const std::string firstPort = std::to_string(release::kServicePorts.front());
  const std::string lastPort = std::to_string(release::kServicePorts.back());
  for (const std::string& named :
       std::vector<std::string>{"VLET_SIGN_KEY", "vlet.key", "vlet.lock", firstPort, lastPort})
    EXPECT_NE(usage.find(named), std::string::npos) << named;
  // Every variable the font directories come from on this host.
  for (const auto& variable : discovery::fontDirectoryVariables())
    EXPECT_NE(usage.find(std::string("\n  ") + variable.name + " "), std::string::npos)
        << variable.name;
  EXPECT_EQ(versionText("v1.0.2"), "vlet v1.0.2\n");
}

// The help lists whatever the route table holds, so a route added later is never left out.
TEST(CommandLine, UsageListsEveryRouteOfTheTable) {
  http::RouteTable routes;
  const http::Handler nothing = [](http::Response&, const http::Request&) {};
  routes.add("/font/version", nothing, http::Work::kQuick, {"", "the version"});
  routes.add("/font/file", nothing, http::Work::kBlocking, {"fn=NAME", "one font file"});
  routes.add("/font/new", nothing, http::Work::kQuick);
  const std::string usage = usageText(routes, {});
  EXPECT_NE(usage.find("requests for\n"
                       "  /font/file?fn=NAME  one font file\n"
                       "  /font/new\n"
                       "  /font/version       the version\n"
                       "\n"),
            std::string::npos)
      << usage;
}

}  // namespace
}  // namespace vlet
