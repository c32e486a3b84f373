#include "service/startup.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/file_view.h"
#include "catalog/font_catalog.h"
#include "discovery/font_directories.h"
#include "http/blocking_executor.h"
#include "http/server.h"
#include "release/release.h"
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

// Blocking handlers wait on the disk, so more threads than cores keep one slow request from
// queueing the others.
constexpr std::size_t kBlockingThreads = 8;
// Reading is bounded by memory bandwidth and the kernel's copying more than by parsing, so a
// file per core, a few at most, is enough; each holds a file's bytes meanwhile.
const std::size_t kFilesReadAtOnce =
    std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);

std::optional<std::string_view> keyFromEnvironment() {
  const char* value = std::getenv(std::string(kSignKeyVariable).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

// The route table as the help describes it; its routes are never run.
http::RouteTable describedRoutes() {
  static const SignContext unused{SignKey{}, systemClock()};
  static http::BlockingExecutor noThreads(0, 1);
  static const catalog::FontCatalog unusedFonts(noThreads);
  return makeRoutes(unused, unusedFonts);
}

// Where the lock and key are: the directory the service was started in, as UTF-8 text.
std::string workingDirectory() {
  std::error_code ec;
  const auto path = std::filesystem::current_path(ec);
  if (ec) return "the current directory";
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Says where this service is and what it reads, once, as it starts to serve.
void announceServing(const std::string& address, bool keyFromVariable) {
  const auto fonts = discovery::getFontDirectories();
  std::cerr << "vlet " << release::kVersion << " serving on " << address << " in "
            << workingDirectory() << " (" << kLockFileName << ", "
            << (keyFromVariable ? "key from " + std::string(kSignKeyVariable)
                                : std::string(kSignKeyFile))
            << "), fonts from ";
  for (std::size_t i = 0; i < fonts.size(); ++i) std::cerr << (i == 0 ? "" : " and ") << fonts[i];
  std::cerr << '\n' << std::flush;
}

}  // namespace

std::string portList(std::span<const int> ports) {
  std::string list;
  for (int port : ports) {
    if (!list.empty()) list += ", ";
    list += std::to_string(port);
  }
  return list;
}

int serveOnFirstUsablePort(const http::RouteTable& routes, http::BlockingExecutor& blocking,
                           std::span<const int> ports,
                           const std::function<void(const std::string&)>& announce,
                           std::ostream& errors) {
  for (int port : ports) {
    http::Server server(routes, blocking);
    // The listener opened here is the one served: nothing closes it and binds again.
    auto listening = server.listen(std::string(kListenHost) + ":" + std::to_string(port));
    if (!listening) continue;
    const std::string address = std::string(kListenHost) + ":" + std::to_string(*listening);
    announce(address);
    // Serving ends only when accepting failed for good; the service then goes on to the next
    // candidate port (clients look for it at each of them in turn), and never comes back to a
    // port it has tried.
    if (server.run()) return 0;
  }
  errors << "vlet: cannot listen on " << kListenHost << " at any of the ports " << portList(ports)
         << '\n'
         << std::flush;
  return kFailedStatus;
}

int runService(std::span<const char* const> arguments) {
  // Started with arguments by mistake ("vlet --hlep" in some folder), it must not start a
  // second service with a key of its own there.
  switch (parseCommandLine(arguments)) {
    case Invocation::kServe:
      break;
    case Invocation::kHelp:
      std::cout << usageText(describedRoutes(), discovery::getFontDirectories()) << std::flush;
      return 0;
    case Invocation::kVersion:
      std::cout << versionText(release::kVersion) << std::flush;
      return 0;
    case Invocation::kMistake:
      std::cerr << "vlet: unexpected argument '" << arguments.front() << "'\n\n"
                << usageText(describedRoutes(), discovery::getFontDirectories()) << std::flush;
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

  const auto fromEnvironment = keyFromEnvironment();
  const bool keyFromVariable = fromEnvironment && !fromEnvironment->empty();
  auto key = loadSignKey(fromEnvironment, std::string(kSignKeyFile));
  if (!key) {
    std::cerr << "vlet: " << key.error().text << '\n';
    return kBadKeyStatus;
  }
  // Whoever can read the key can sign requests; the service still starts.
  if (!keyFromVariable && othersMayRead(std::string(kSignKeyFile))) {
    std::cerr << "vlet: " << kSignKeyFile
              << " can be read by other users, who could sign requests with it; make it "
                 "readable by its owner alone\n";
  }

  raiseOpenFileLimit();
  // The one executor for blocking work: the Blocking routes' handlers and the files a list
  // reads (see the table in http/server.h). It starts with the service, at its priority: a
  // list is what a person waits for, so its threads do not yield to other programs.
  http::BlockingExecutor blocking(kBlockingThreads, kFilesReadAtOnce, releaseThreadFileBuffer);
  const catalog::FontCatalog fonts(blocking);
  SignContext signing{*key, systemClock()};
  http::RouteTable routes = makeRoutes(signing, fonts);
  return serveOnFirstUsablePort(
      routes, blocking, release::kServicePorts,
      [keyFromVariable](const std::string& address) { announceServing(address, keyFromVariable); },
      std::cerr);
}

}  // namespace vlet
