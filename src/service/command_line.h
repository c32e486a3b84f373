// The service's command line: no arguments serves; "--help" (or "-h") and "--version" answer
// and exit.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "http/router.h"

namespace vlet {

enum class Invocation {
  kServe,    // no arguments at all
  kHelp,     // "--help" or "-h" alone
  kVersion,  // "--version" alone
  kMistake,  // anything else; the service must not start
};

// `arguments` excludes the program name.
Invocation parseCommandLine(std::span<const char* const> arguments);

// What "--help" prints: the routes of `routes` with their notes, where the service keeps its
// lock and key, and the environment settings it reads on this host. `fontDirectories` are
// shown as the service would use them now.
std::string usageText(const http::RouteTable& routes,
                      const std::vector<std::string>& fontDirectories);

// What "--version" prints.
std::string versionText(std::string_view version);

}  // namespace vlet
