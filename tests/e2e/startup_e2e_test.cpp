// Start-up as the host sees it: the instance lock, the choice of port, and the key. Each host
// names what it can put in the lock's and the key's places (startup_obstacles.h); what only
// Windows has is in startup_windows_e2e_test.cpp.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <thread>

#include "catalog/font_catalog.h"
#include "discovery/font_directories.h"
#include "http/blocking_executor.h"
#include "http_client.h"
#include "port_holder.h"
#include "release/release.h"
#include "service/routes.h"
#include "service_process.h"
#include "startup_obstacles.h"
#include "testing/owner_only.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;
constexpr const auto& kPorts = release::kServicePorts;

// The service's ports, as its messages list them: "31248, 32496, ...".
std::string everyPort() {
  std::string list;
  for (int port : kPorts) list += (list.empty() ? "" : ", ") + std::to_string(port);
  return list;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StartupE2E, StaleLockIsReplacedWithOurPid) {
  TempDir dir;
  std::ofstream(dir.path() / "vlet.lock") << "99999999\nleftover";
  ServiceProcess service(dir.path(), standardEnvironment(dir.path()));
  ASSERT_TRUE(service.waitUntilListening(kPorts[0])) << service.standardError();
  EXPECT_EQ(fileText(dir.path() / "vlet.lock"), std::to_string(service.pid()));
  EXPECT_TRUE(testkit::isOwnerOnly((dir.path() / "vlet.lock").string()));
  EXPECT_TRUE(versionAnswers(kPorts[0]));
}

TEST(StartupE2E, SecondInstanceSaysSoAndLeavesTheFirstAlone) {
  TempDir dir;
  auto env = standardEnvironment(dir.path());
  ServiceProcess first(dir.path(), env);
  ASSERT_TRUE(first.waitUntilListening(kPorts[0]));
  ServiceProcess second(dir.path(), env);
  EXPECT_EQ(second.waitForExit(), 0);
  EXPECT_EQ(second.standardOutput(), "An instance already exists\n");
  EXPECT_EQ(fileText(dir.path() / "vlet.lock"), std::to_string(first.pid()));
  EXPECT_TRUE(versionAnswers(kPorts[0]));
}

// Started with nobody reading its output (on Windows with no standard handles at all, as the
// desktop starts it), the service serves, and its other starts end as they always do.
TEST(StartupE2E, NobodyReadingItsOutputChangesNothing) {
  TempDir dir;
  auto env = standardEnvironment(dir.path());
  ServiceProcess first(dir.path(), env, {}, Streams::kUnread);
  ASSERT_TRUE(first.waitUntilListening(kPorts[0]));
  EXPECT_TRUE(versionAnswers(kPorts[0]));
  ServiceProcess second(dir.path(), env, {}, Streams::kUnread);
  EXPECT_EQ(second.waitForExit(), 0);
  ServiceProcess helped(dir.path(), env, {"--help"}, Streams::kUnread);
  EXPECT_EQ(helped.waitForExit(), 0);
  ServiceProcess mistaken(dir.path(), env, {"x"}, Streams::kUnread);
  EXPECT_EQ(mistaken.waitForExit(), 2);
  EXPECT_EQ(fileText(dir.path() / "vlet.lock"), std::to_string(first.pid()));
}

TEST(StartupE2E, SimultaneousStartsLeaveExactlyOneServing) {
  TempDir dir;
  auto env = standardEnvironment(dir.path());
  // All start in one directory: they race for the same lock file.
  std::vector<std::unique_ptr<ServiceProcess>> starts;
  for (int i = 0; i < 6; ++i) starts.push_back(std::make_unique<ServiceProcess>(dir.path(), env));
  bool served = false;
  for (int tries = 0; tries < 500 && !served; ++tries) {
    served = versionAnswers(kPorts[0]);
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(served);
  int running = 0;
  long survivor = -1;
  for (auto& start : starts) {
    auto status = start->waitForExit(std::chrono::seconds(3));
    if (!status) {
      ++running;
      survivor = start->pid();
    } else {
      EXPECT_EQ(*status, 0);
    }
  }
  EXPECT_EQ(running, 1);
  EXPECT_EQ(fileText(dir.path() / "vlet.lock"), std::to_string(survivor));
  EXPECT_TRUE(versionAnswers(kPorts[0]));
}

TEST(StartupE2E, TakenPortIsSkipped) {
  TempDir dir;
  PortHolder taken(kPorts[0]);
  ASSERT_TRUE(taken.held());
  // Normally the second port; a later one when a client socket of an earlier test still
  // holds it, as the service's probe then finds too.
  int expected = firstUsablePort(std::span(kPorts).subspan(1));
  ASSERT_NE(expected, 0);
  ServiceProcess service(dir.path(), standardEnvironment(dir.path()));
  ASSERT_TRUE(service.waitUntilListening(expected)) << service.standardError();
  EXPECT_TRUE(versionAnswers(expected));
}

// No port to serve on is a failure to start, not a success: one line on standard error and
// status 1. The lock file stays on disk as always.
TEST(StartupE2E, AllPortsTakenIsAFailureWithTheLockLeftOnDisk) {
  TempDir dir;
  std::vector<std::unique_ptr<PortHolder>> taken;
  // A port we cannot hold is one the service cannot listen on either.
  for (int port : kPorts) taken.push_back(std::make_unique<PortHolder>(port));
  ServiceProcess service(dir.path(), standardEnvironment(dir.path()));
  EXPECT_EQ(service.waitForExit(), 1);
  EXPECT_EQ(service.standardOutput(), "");
  EXPECT_EQ(service.standardError(),
            "vlet: cannot listen on 127.0.0.1 at any of the ports " + everyPort() + "\n");
  EXPECT_EQ(fileText(dir.path() / "vlet.lock"), std::to_string(service.pid()));
}

// "--help" and "--version" answer and exit; anything else is a mistake. Neither may start a
// second service (with a key of its own) in whatever folder it was typed in.
TEST(StartupE2E, CommandLineAnswersWithoutTakingTheLock) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string outputStart;
    std::string errorStart;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: vlet [-h | --help | --version]\n", ""},
      {{"-h"}, 0, "Usage: vlet [-h | --help | --version]\n", ""},
      {{"--version"}, 0, "vlet " + std::string(release::kVersion) + "\n", ""},
      {{"x"}, 2, "", "vlet: unexpected argument 'x'\n\nUsage: vlet [-h | --help | --version]\n"},
      {{"--help", "--version"}, 2, "", "vlet: unexpected argument '--help'\n\nUsage: vlet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " (" + std::to_string(c.arguments.size()) + ")");
    TempDir dir;
    ServiceProcess service(dir.path(), standardEnvironment(dir.path()), c.arguments);
    EXPECT_EQ(service.waitForExit(), c.status);
    EXPECT_TRUE(service.standardOutput().starts_with(c.outputStart)) << service.standardOutput();
    EXPECT_EQ(service.standardOutput().empty(), c.outputStart.empty());
    EXPECT_TRUE(service.standardError().starts_with(c.errorStart)) << service.standardError();
    EXPECT_EQ(service.standardError().empty(), c.errorStart.empty());
    EXPECT_FALSE(fs::exists(dir.path() / "vlet.lock"));
    EXPECT_FALSE(fs::exists(dir.path() / "vlet.key"));
    EXPECT_FALSE(versionAnswers(kPorts[0]));
  }
}

// The help is made from the service's own route table and this host's rules, so it names
// every route the service answers and every variable its font directories come from.
TEST(StartupE2E, HelpNamesEveryRouteAndEveryVariableItReads) {
  TempDir dir;
  ServiceProcess service(dir.path(), standardEnvironment(dir.path()), {"--help"});
  EXPECT_EQ(service.waitForExit(), 0);
  const std::string help = service.standardOutput();
  const SignContext unused{SignKey{}, {}};
  http::BlockingExecutor noReaders(0, 1);
  const catalog::FontCatalog fonts(noReaders);
  const http::RouteTable routes = makeRoutes(unused, fonts);
  for (const auto& [path, route] : routes.all()) {
    SCOPED_TRACE(path);
    EXPECT_NE(help.find("\n  " + path), std::string::npos) << help;
  }
  for (const char* line :
       {"\n  /font/face?ps=POSTSCRIPT[&fn=PATH] ", "\n  /font/details?ps=POSTSCRIPT[&fn=PATH] "})
    EXPECT_NE(help.find(line), std::string::npos) << help;
  for (const auto& variable : discovery::fontDirectoryVariables()) {
    SCOPED_TRACE(variable.name);
    EXPECT_NE(help.find(std::string("\n  ") + variable.name + " "), std::string::npos) << help;
  }
}

// Serving, the service says once on standard error what it is, where it listens, where its
// lock and key are and which font directories it reads; nothing for each request.
TEST(StartupE2E, SaysWhereItServesOnceItListens) {
  struct Case {
    const char* what;
    bool keyInVariable;
    std::string files;
  };
  const Case cases[] = {
      {"key from the variable", true, "(vlet.lock, key from VLET_SIGN_KEY)"},
      {"key file", false, "(vlet.lock, vlet.key)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto env = standardEnvironment(dir.path());
    if (!c.keyInVariable) env.erase("VLET_SIGN_KEY");
    ServiceProcess service(dir.path(), env);
    ASSERT_TRUE(service.waitUntilListening(kPorts[0])) << service.standardError();
    EXPECT_TRUE(request(kPorts[0], "GET", "/font/version"));
    service.stop();
    EXPECT_EQ(service.standardError(),
              "vlet " + std::string(release::kVersion) + " serving on 127.0.0.1:" + std::to_string(kPorts[0]) + " in " +
                  dir.path().string() + " " + c.files + ", fonts from " +
                  systemFontDir(dir.path()).string() + " and " + userFontDir(dir.path()).string() +
                  "\n");
    EXPECT_EQ(service.standardOutput(), "");
  }
}

TEST(StartupE2E, ListensOnLoopbackAddressOneOnly) {
  TempDir dir;
  ServiceProcess service(dir.path(), standardEnvironment(dir.path()));
  ASSERT_TRUE(service.waitUntilListening(kPorts[0]));
  EXPECT_FALSE(sendRaw(kPorts[0], "GET / HTTP/1.1\r\n\r\n", "127.0.0.2"));
}

TEST(StartupE2E, KeyFileIsCreatedPrivatelyAndUsed) {
  TempDir dir;
  auto env = standardEnvironment(dir.path());
  env.erase("VLET_SIGN_KEY");
  ServiceProcess service(dir.path(), env);
  ASSERT_TRUE(service.waitUntilListening(kPorts[0])) << service.standardError();
  auto keyText = fileText(dir.path() / "vlet.key");
  ASSERT_EQ(keyText.size(), 33u);
  EXPECT_TRUE(testkit::isOwnerOnly((dir.path() / "vlet.key").string()));
  // A client holding the generated key is accepted; the test key no longer fits.
  auto reply = request(kPorts[0], "GET", "/font/version?" + signedQuery("/font/version"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "sign wrong\n");
  EXPECT_EQ(service.standardOutput().find(keyText.substr(0, 32)), std::string::npos);
}

TEST(StartupE2E, KeyFromAFileIsUsed) {
  TempDir dir;
  std::ofstream(dir.path() / "vlet.key", std::ios::binary) << kTestKeyHex << "\n";
  auto env = standardEnvironment(dir.path());
  env.erase("VLET_SIGN_KEY");
  ServiceProcess service(dir.path(), env);
  ASSERT_TRUE(service.waitUntilListening(kPorts[0])) << service.standardError();
  EXPECT_TRUE(versionAnswers(kPorts[0]));
}

TEST(StartupE2E, MalformedKeyRefusesToStart) {
  struct Case {
    const char* name;
    std::optional<std::string> env;
    std::optional<std::string> file;
    std::string error;
  };
  const Case cases[] = {
      {"short variable", "0011", std::nullopt,
       "vlet: VLET_SIGN_KEY: expected 32 hexadecimal digits\n"},
      {"non-hex variable", "00112233445566778899aabbccddeefg", std::nullopt,
       "vlet: VLET_SIGN_KEY: expected 32 hexadecimal digits\n"},
      {"bad file", std::nullopt, "not a key\n", "vlet: vlet.key: expected 32 hexadecimal digits\n"},
      {"file far too long", std::nullopt, std::string(100000, '0'),
       "vlet: read vlet.key: larger than 40 bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto env = standardEnvironment(dir.path());
    env.erase("VLET_SIGN_KEY");
    if (c.env) env["VLET_SIGN_KEY"] = *c.env;
    if (c.file) std::ofstream(dir.path() / "vlet.key", std::ios::binary) << *c.file;
    ServiceProcess service(dir.path(), env);
    EXPECT_EQ(service.waitForExit(), 2);
    EXPECT_EQ(service.standardError(), c.error);
    EXPECT_EQ(service.standardOutput(), "");
    EXPECT_FALSE(versionAnswers(kPorts[0]));
  }
}

// Only a live instance makes "An instance already exists" and status 0; a lock that cannot
// be taken for any other reason is a failure to start, named on standard error.
TEST(StartupE2E, LockThatCannotBeTakenForAnotherReasonIsAFailure) {
  for (const auto& obstacle : lockObstacles()) {
    SCOPED_TRACE(obstacle.what);
    TempDir dir;
    obstacle.place(dir.path());
    ServiceProcess service(dir.path(), standardEnvironment(dir.path()));
    EXPECT_EQ(service.waitForExit(), 1);
    EXPECT_EQ(service.standardOutput(), "");
    EXPECT_EQ(service.standardError(), obstacle.error);
    EXPECT_FALSE(versionAnswers(kPorts[0]));
  }
}

// A key file that is no regular file must not hold the start for ever: it is a malformed key
// like any other.
TEST(StartupE2E, KeyFileThatIsNoFileRefusesToStart) {
  for (const auto& obstacle : keyObstacles()) {
    SCOPED_TRACE(obstacle.what);
    TempDir dir;
    obstacle.place(dir.path());
    auto env = standardEnvironment(dir.path());
    env.erase("VLET_SIGN_KEY");
    ServiceProcess service(dir.path(), env);
    EXPECT_EQ(service.waitForExit(), 2);
    EXPECT_EQ(service.standardError(), obstacle.error);
    EXPECT_FALSE(versionAnswers(kPorts[0]));
  }
}

}  // namespace
}  // namespace vlet::e2e
