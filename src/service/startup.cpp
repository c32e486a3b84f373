#include "service/startup.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "discovery/font_directories.h"
#include "http/port_probe.h"
#include "http/server.h"
#include "service/command_line.h"
#include "service/instance_lock.h"
#include "service/process_limits.h"
#include "service/response_forms.h"
#include "service/routes.h"
#include "signature/sign_key.h"

namespace vlet {
namespace {

// Exit statuses. Callers rely on 0 for "an instance already serves"; failures to start
// must not look like that.
constexpr int kFailedStatus = 1;
constexpr int kUsageStatus = 2;
constexpr int kBadKeyStatus = 2;

std::optional<std::string_view> keyFromEnvironment() {
  const char* value = std::getenv(std::string(kSignKeyVariable).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

// Returns only when no candidate port is left.
void serveOnFirstUsablePort(const http::RouteTable& routes) {
  for (int port : servicePorts) {
    auto address = http::probePort(kListenHost, port);
    if (!address) continue;
    // Serving returns only when the port could not be listened on after all (taken since
    // the probe) or accepting failed for good; either way the next port is tried.
    std::ignore = http::serve(*address, routes);
  }
}

}  // namespace

std::string portList() {
  std::string list;
  for (int port : servicePorts) {
    if (!list.empty()) list += ", ";
    list += std::to_string(port);
  }
  return list;
}

int runService(std::span<const char* const> arguments) {
  // Started with arguments by mistake ("vlet --hlep" in some folder), it must not start a
  // second service with a key of its own there.
  switch (parseCommandLine(arguments)) {
    case Invocation::kServe:
      break;
    case Invocation::kHelp:
      std::cout << usageText(discovery::getFontDirectories()) << std::flush;
      return 0;
    case Invocation::kVersion:
      std::cout << versionText(serviceVersion) << std::flush;
      return 0;
    case Invocation::kMistake:
      std::cerr << "vlet: unexpected argument '" << arguments.front() << "'\n\n"
                << usageText(discovery::getFontDirectories()) << std::flush;
      return kUsageStatus;
  }

  auto lock = takeInstanceLock(kLockFileName);
  if (!lock && lock.error().kind == ErrorKind::kHeldByAnotherProcess) {
    std::cout << "An instance already exists\n" << std::flush;
    return 0;
  }
  if (!lock) {
    std::cerr << "vlet: cannot take the instance lock: " << lock.error().text << '\n';
    return kFailedStatus;
  }

  auto key = loadSignKey(keyFromEnvironment(), std::string(kSignKeyFile));
  if (!key) {
    std::cerr << "vlet: " << key.error().text << '\n';
    return kBadKeyStatus;
  }

  raiseOpenFileLimit();
  SignContext signing{*key, systemClock()};
  http::RouteTable routes = makeRoutes(signing);
  serveOnFirstUsablePort(routes);
  std::cerr << "vlet: cannot listen on " << kListenHost << " at any of the ports " << portList()
            << '\n';
  return kFailedStatus;
}

}  // namespace vlet
