// The service's command line: no arguments serves; "--help" and "--version" answer and exit.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vlet {

enum class Invocation {
  kServe,    // no arguments at all
  kHelp,     // "--help" alone
  kVersion,  // "--version" alone
  kMistake,  // anything else; the service must not start
};

// `arguments` excludes the program name.
Invocation parseCommandLine(std::span<const char* const> arguments);

// What "--help" prints: what the service serves, where it keeps its lock and key, and the
// environment settings it reads. `fontDirectories` are shown as the service would use them
// now, so the text is right on every host without describing each host's rules.
std::string usageText(const std::vector<std::string>& fontDirectories);

// What "--version" prints.
std::string versionText(std::string_view version);

}  // namespace vlet
