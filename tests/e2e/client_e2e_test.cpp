// vlet-client run as a user runs it, against the real service started over fixture fonts:
// what it prints, what it writes and how it exits.
#include <gtest/gtest.h>

#include <optional>

#include "fixtures.h"
#include "font_list_records.h"
#include "http_client.h"
#include "port_holder.h"
#include "program_run.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOtherKeyHex = "ffeeddccbbaa99887766554433221100";

// What the client sees of the machine: a home of its own below the scenario's directory,
// and the key in VLET_SIGN_KEY unless the scenario takes it from elsewhere.
std::map<std::string, std::string> clientEnvironment(const fs::path& home,
                                                     std::optional<std::string> key) {
  std::map<std::string, std::string> environment{{"HOME", home.string()},
                                                 {"PATH", "/usr/bin:/bin"}};
  if (key) environment["VLET_SIGN_KEY"] = *key;
  return environment;
}

class ClientE2E : public FontScenario {
 protected:
  ProgramRun client(const std::vector<std::string>& arguments,
                    std::optional<std::string> key = kTestKeyHex) {
    return runProgram(VLET_CLIENT_EXECUTABLE, arguments, clientEnvironment(dir_.path(), key),
                      outputs_.path(), dir_.path());
  }
  // Where the client runs and writes its downloads; nothing else is put there.
  TempDir outputs_;
};

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ClientE2E, StatusTellsWhatIsWrong) {
  struct Case {
    std::string name;
    bool serviceRuns;
    std::optional<std::string> clientKey;
    int exitStatus;
    std::string output;
  };
  const Case cases[] = {
      {"accepted", true, kTestKeyHex, 0,
       "port:    31248\nversion: v1.0.2\nstatus:  running, our key and clock are accepted\n"},
      {"wrong key", true, kOtherKeyHex, 1,
       "port:    31248\nversion: unknown\nstatus:  running, but the key is wrong: the key from "
       "VLET_SIGN_KEY is not the service's (sign wrong)\n"},
      {"not running", false, kTestKeyHex, 1,
       "port:    none\nversion: unknown\nstatus:  not running (no port answers as vlet)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.serviceRuns) start();
    auto run = client({"status"}, c.clientKey);
    EXPECT_EQ(run.status, c.exitStatus);
    EXPECT_EQ(run.standardOutput, c.output);
    EXPECT_EQ(run.standardError, "");
    if (service_) service_->stop();
    service_.reset();
  }
}

// The service installed as a user unit runs in the user's state directory and makes its key
// there; the client finds it without being told.
TEST_F(ClientE2E, KeyFromTheUserUnitsStateDirectory) {
  const fs::path stateDir = dir_.path() / ".local" / "state" / "vlet";
  fs::create_directories(stateDir);
  auto environment = standardEnvironment(dir_.path());
  environment.erase("VLET_SIGN_KEY");
  service_.emplace(stateDir, environment);
  ASSERT_TRUE(service_->waitUntilListening(kPort)) << service_->standardError();

  auto run = client({"status"}, std::nullopt);
  EXPECT_EQ(run.status, 0) << run.standardOutput << run.standardError;

  auto elsewhere =
      client({"--key-file", (dir_.path() / "absent.key").string(), "list"}, std::nullopt);
  EXPECT_EQ(elsewhere.status, 1);
  EXPECT_EQ(elsewhere.standardError, "vlet-client: open " + (dir_.path() / "absent.key").string() +
                                         ": No such file or directory\n");
}

// A program that takes the first port and never answers is passed over after its timeout.
TEST_F(ClientE2E, StatusLooksPastAPortHeldByAnotherProgram) {
  PortHolder holder(kPort);
  ASSERT_TRUE(holder.held());
  service_.emplace(dir_.path(), standardEnvironment(dir_.path()));
  ASSERT_TRUE(service_->waitUntilListening(32496)) << service_->standardError();

  auto run = client({"status"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.standardOutput.starts_with("port:    32496\n")) << run.standardOutput;
}

TEST_F(ClientE2E, ListAsJsonIsTheServicesOwnAnswer) {
  installFont(system(), "sans-regular.ttf");
  installFont(system(), "trio.ttc");
  installFont(user(), "serif-italic.otf");
  start();
  auto run = client({"list", "--json"});
  auto own = listFonts();
  ASSERT_TRUE(own);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, own->body);
  EXPECT_EQ(run.standardError, "");
}

TEST_F(ClientE2E, ListAsTableShowsEveryFace) {
  installFont(system(), "sans-regular.ttf");
  installFont(system(), "condensed-light-oblique.ttf");
  installFont(user(), "sans-bold.ttf");
  installFont(user(), "serif-italic.otf");
  start();
  auto run = client({"list"});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(
      run.standardOutput,
      "FAMILY          STYLE                    WEIGHT  WIDTH      SLANT    FILE\n"
      "Fixture Sans    Bold                     700     normal     upright  sans-bold.ttf\n"
      "Fixture Sans    Regular                  400     normal     upright  sans-regular.ttf\n"
      "Fixture Serif   Italic                   400     normal     italic   serif-italic.otf\n"
      "Fixture Shapes  Condensed Light Oblique  300     condensed  oblique  "
      "condensed-light-oblique.ttf\n");
}

TEST_F(ClientE2E, FileWritesTheFontOrNothing) {
  installFont(system(), "sans-regular.ttf");
  installFont(user(), "sans-bold.ttf", "odd name+&=1.ttf");
  start();
  struct Case {
    std::string name;
    int exitStatus;
    std::string error;
    std::optional<fs::path> sameAs;
  };
  const Case cases[] = {
      {"sans-regular.ttf", 0, "", system() / "sans-regular.ttf"},
      {"sans-reg", 0, "", system() / "sans-regular.ttf"},
      // Characters a query gives meaning to reach the service as they are.
      {"odd name+&=1", 0, "", user() / "odd name+&=1.ttf"},
      {"nothing", 1, "vlet-client: cannot find font 'nothing' in user or system directories\n",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = outputs_.path() / "font.out";
    auto run = client({"file", c.name, "-o", target.string()});
    EXPECT_EQ(run.status, c.exitStatus);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, c.error);
    if (c.sameAs) {
      EXPECT_EQ(entries(outputs_.path()), std::vector<std::string>{"font.out"});
      EXPECT_EQ(fileBytes(target), fileBytes(*c.sameAs));
    } else {
      EXPECT_EQ(entries(outputs_.path()), std::vector<std::string>{});
    }
    fs::remove(target);
  }
}

TEST_F(ClientE2E, UrlFetchedAsPrintedIsAnswered) {
  installFont(user(), "sans-bold.ttf", "odd name+&=1.ttf");
  start();
  struct Case {
    std::vector<std::string> arguments;
    std::string body;
  };
  const Case cases[] = {
      {{"url", "/font/version"}, "\"v1.0.2\""},
      {{"url", "/font/file", "fn=odd name+&=1.ttf"}, fileBytes(user() / "odd name+&=1.ttf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    auto run = client(c.arguments);
    ASSERT_EQ(run.status, 0) << run.standardError;
    const std::string prefix = "http://127.0.0.1:" + std::to_string(kPort);
    ASSERT_TRUE(run.standardOutput.starts_with(prefix)) << run.standardOutput;
    ASSERT_TRUE(run.standardOutput.ends_with("\n"));
    const std::string target =
        run.standardOutput.substr(prefix.size(), run.standardOutput.size() - prefix.size() - 1);
    auto reply = request(kPort, "GET", target);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    EXPECT_EQ(reply->body, c.body);
  }
}

TEST_F(ClientE2E, UsageMistakesExitTwo) {
  auto run = client({"list", "--bogus"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_TRUE(
      run.standardError.starts_with("vlet-client: unknown option '--bogus'\nusage: vlet-client "))
      << run.standardError;
}

}  // namespace
}  // namespace vlet::e2e
