// vlet-client run as a user runs it, against the real service started over fixture fonts:
// what it prints, what it writes and how it exits.
#include <gtest/gtest.h>

#include <optional>

#include "client_scenario.h"
#include "fake_service.h"
#include "fixtures.h"
#include "font_list_records.h"
#include "http_client.h"
#include "port_holder.h"
#include "program_run.h"
#include "release/release.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;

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
       "port:    " + std::to_string(kPort) + "\nversion: " + std::string(release::kVersion) +
           "\nstatus:  running, our key and clock are accepted\n"},
      {"wrong key", true, kOtherKeyHex, 1,
       "port:    " + std::to_string(kPort) +
           "\nversion: unknown\nstatus:  running, but the key is wrong: the key from "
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
  ASSERT_TRUE(service_->waitUntilListening(kSecondPort)) << service_->standardError();

  auto run = client({"status"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.standardOutput.starts_with("port:    " + std::to_string(kSecondPort) + "\n"))
      << run.standardOutput;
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
      {{"url", "/font/version"}, "\"" + std::string(release::kVersion) + "\""},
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

// A program that takes the first port before the service and passes every request on to it
// gets the proof for the service's port, which the client does not take for its own: it is
// asked for the proof and nothing else.
TEST_F(ClientE2E, ARelayOnAnotherPortIsAskedNothingButTheProof) {
  installFont(system(), "sans-regular.ttf");
  FakeService relay(kPort, [](const std::string& head) {
    auto reply = sendRaw(kSecondPort, head);
    return FakeReply{reply ? reply->raw : ""};
  });
  ASSERT_TRUE(relay.listening());
  service_.emplace(dir_.path(), standardEnvironment(dir_.path()));
  ASSERT_TRUE(service_->waitUntilListening(kSecondPort)) << service_->standardError();

  const fs::path target = outputs_.path() / "font.ttf";
  auto run = client({"file", "sans-regular.ttf", "-o", target.string()});
  EXPECT_EQ(run.status, 0) << run.standardError;
  EXPECT_EQ(fileBytes(target), fileBytes(system() / "sans-regular.ttf"));
  auto status = client({"status"});
  EXPECT_TRUE(status.standardOutput.starts_with("port:    " + std::to_string(kSecondPort) + "\n"))
      << status.standardOutput;
  ASSERT_FALSE(relay.targets().empty());
  for (const auto& asked : relay.targets()) EXPECT_TRUE(asked.starts_with("/font/hello?")) << asked;
}

// One service with another key on the first port (a second instance started by hand) and ours
// on the next: the client takes the one that accepts the key, and says the key is refused
// only when every service refuses it.
TEST_F(ClientE2E, TheServiceThatAcceptsTheKeyIsTaken) {
  TempDir otherDir;
  auto otherEnvironment = standardEnvironment(otherDir.path());
  otherEnvironment["VLET_SIGN_KEY"] = kOtherKeyHex;
  ServiceProcess other(otherDir.path(), otherEnvironment);
  ASSERT_TRUE(other.waitUntilListening(kPort)) << other.standardError();
  installFont(system(), "sans-regular.ttf");
  service_.emplace(dir_.path(), standardEnvironment(dir_.path()));
  ASSERT_TRUE(service_->waitUntilListening(kSecondPort)) << service_->standardError();

  auto list = client({"list", "--json"});
  EXPECT_EQ(list.status, 0) << list.standardError;
  EXPECT_NE(list.standardOutput.find("sans-regular.ttf"), std::string::npos);
  auto status = client({"status"});
  EXPECT_EQ(status.status, 0);
  EXPECT_TRUE(status.standardOutput.starts_with("port:    " + std::to_string(kSecondPort) + "\n"))
      << status.standardOutput;

  auto refused = client({"list"}, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.standardError,
            "vlet-client: the services on ports " + std::to_string(kPort) + ", " +
                std::to_string(kSecondPort) +
                " refused the key from VLET_SIGN_KEY (sign wrong); 'vlet-client status' tells "
                "more\n");
  other.stop();
}

// Where the font goes is settled before the download: a folder gets the file under its own
// name, a missing folder is named, and "-" is standard output.
TEST_F(ClientE2E, FileOutputIsAFileAFolderOrStandardOutput) {
  installFont(system(), "sans-regular.ttf");
  start();
  fs::create_directory(outputs_.path() / "fonts");
  const std::string out = outputs_.path().string();
  struct Case {
    std::string output;
    int exitStatus;
    std::string error;
    std::string standardOutput;
    std::optional<fs::path> written;
  };
  const std::string bytes = fileBytes(system() / "sans-regular.ttf");
  const Case cases[] = {
      {out + "/fonts", 0, "", "", outputs_.path() / "fonts" / "sans-regular.ttf"},
      {"fonts/", 0, "", "", outputs_.path() / "fonts" / "sans-regular.ttf"},
      {out + "/absent/font.ttf", 1,
       "vlet-client: write " + out + "/absent/font.ttf: folder " + out + "/absent does not exist\n",
       "", std::nullopt},
      {"-", 0, "", bytes, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    auto run = client({"file", "sans-regular.ttf", "-o", c.output});
    EXPECT_EQ(run.status, c.exitStatus);
    EXPECT_EQ(run.standardError, c.error);
    EXPECT_EQ(run.standardOutput, c.standardOutput);
    if (c.written) {
      EXPECT_EQ(fileBytes(*c.written), bytes);
      EXPECT_EQ(entries(c.written->parent_path()), std::vector<std::string>{"sans-regular.ttf"});
      fs::remove(*c.written);
    }
    EXPECT_EQ(entries(outputs_.path()), std::vector<std::string>{"fonts"});
  }
}

// The service's ports as the client lists them: "31248, 32496, ...".
std::string servicePorts() {
  std::string list;
  for (const int port : release::kServicePorts)
    list += (list.empty() ? "" : ", ") + std::to_string(port);
  return list;
}

// `watch` fails as the other commands do when no stream can be opened at all; only a stream
// that was watched is opened again after it drops.
TEST_F(ClientE2E, WatchFailsWhenNoStreamOpens) {
  struct Case {
    std::string name;
    bool serviceRuns;
    std::optional<std::string> clientKey;
    std::string error;
  };
  const Case cases[] = {
      {"wrong key", true, kOtherKeyHex,
       "vlet-client: the service on port " + std::to_string(kPort) +
           " refused the key from VLET_SIGN_KEY (sign wrong); 'vlet-client status' tells more\n"},
      {"not running", false, kTestKeyHex,
       "vlet-client: vlet is not running (no answer as vlet on ports " + servicePorts() + ")\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.serviceRuns) start();
    auto run = client({"watch"}, c.clientKey);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(run.standardError, c.error);
    if (service_) service_->stop();
    service_.reset();
  }
}

// Names and texts from the service reach the terminal with their control characters written
// out, so that a family named with escape sequences cannot retitle or clear it.
TEST_F(ClientE2E, TextsFromTheServiceAreShownEscaped) {
  const std::string list =
      R"([{"FamilyName":"\u001b]0;owned\u0007Evil","Style":"\u001b[2J","FileName":"e.ttf",)"
      R"("Weight":400,"Stretch":5,"Slant":0}])";
  FakeService fake(kPort, [&](const std::string& head) {
    if (head.starts_with("GET /font/hello?")) return helloProof(head, kPort);
    const bool listAsked = head.starts_with("GET /font/list?");
    const std::string body = listAsked ? list : "no \x1b[2Jsuch font\n";
    return FakeReply{std::string(listAsked ? "HTTP/1.1 200 OK" : "HTTP/1.1 500 Oops") +
                     "\r\nContent-Length: " + std::to_string(body.size()) +
                     "\r\nConnection: close\r\n\r\n" + body};
  });
  ASSERT_TRUE(fake.listening());
  auto table = client({"list"});
  EXPECT_EQ(table.status, 0) << table.standardError;
  EXPECT_EQ(table.standardOutput,
            "FAMILY                STYLE    WEIGHT  WIDTH   SLANT    FILE\n"
            "\\x1b]0;owned\\x07Evil  \\x1b[2J  400     normal  upright  e.ttf\n");
  auto file = client({"file", "x", "-o", "x.ttf"});
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.standardError, "vlet-client: no \\x1b[2Jsuch font\n");
}

}  // namespace
}  // namespace vlet::e2e
