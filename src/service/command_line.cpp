#include "service/command_line.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "discovery/font_directories.h"
#include "release/release.h"
#include "service/route_descriptions.h"
#include "service/startup.h"
#include "signature/sign_key.h"

namespace vlet {

Invocation parseCommandLine(std::span<const char* const> arguments) {
  if (arguments.empty()) return Invocation::kServe;
  if (arguments.size() > 1) return Invocation::kMistake;
  const std::string_view only = arguments.front();
  if (only == "--help" || only == "-h") return Invocation::kHelp;
  if (only == "--version") return Invocation::kVersion;
  return Invocation::kMistake;
}

std::string usageText(const http::RouteTable& routes,
                      const std::vector<std::string>& fontDirectories) {
  std::string text =
      "Usage: vlet [-h | --help | --version]\n"
      "\n"
      "Serves the fonts installed on this computer to web pages on the same machine. It\n"
      "listens on " +
      std::string(kListenHost) + ", on the first free port of " + portList(release::kServicePorts) +
      ",\n"
      "and answers signed requests for\n" +
      describeRoutes(routes) +
      "\n"
      "It keeps its lock file " +
      kLockFileName + " and its key file " + std::string(kSignKeyFile) +
      " in the directory it is started\n"
      "from; one instance serves per directory. When it starts serving it writes one line\n"
      "on standard error: its version, address, directory and font directories. Fonts are\n"
      "read afresh on every request from:\n";
  for (const auto& directory : fontDirectories) text += "  " + directory + "\n";

  // The key's variable, then those the font directories come from on this host.
  std::vector<std::pair<std::string, std::string>> variables = {
      {std::string(kSignKeyVariable),
       "the signing key as 32 hexadecimal digits, used instead of the key file"}};
  for (const auto& variable : discovery::fontDirectoryVariables())
    variables.emplace_back(variable.name, variable.effect);
  std::size_t width = 0;
  for (const auto& [name, effect] : variables) width = std::max(width, name.size());
  text += "\nEnvironment:\n";
  for (const auto& [name, effect] : variables)
    text += "  " + name + std::string(width + 2 - name.size(), ' ') + effect + "\n";
  return text;
}

std::string versionText(std::string_view version) { return "vlet " + std::string(version) + "\n"; }

}  // namespace vlet
