#include "service/startup.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

#include "gather/lockfile.h"
#include "http/server.h"
#include "lib/otherlib.h"
#include "service/process_limits.h"
#include "service/routes.h"
#include "service/signkey.h"

namespace vlet {
namespace {

constexpr int kBadKeyStatus = 2;

std::optional<std::string_view> keyFromEnvironment() {
  const char* value = std::getenv(std::string(kSignKeyVariable).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

void serveOnFirstUsablePort(const http::RouteTable& routes) {
  for (int port : servicePorts) {
    auto address = lib::CheckFreeIpPort(kListenHost, port);
    if (!address) continue;
    // Serving returns only when the port could not be listened on after all (taken since
    // the probe) or accepting failed for good; either way the next port is tried.
    std::ignore = http::serve(*address, routes);
  }
}

}  // namespace

int runService() {
  auto lock = gather::CreateLockFile(kLockFileName);
  if (!lock) {
    std::cout << "An instance already exists\n" << std::flush;
    return 0;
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
  return 0;
}

}  // namespace vlet
