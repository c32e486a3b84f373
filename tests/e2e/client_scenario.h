// What the command-line client's scenarios share: the client run as a user runs it, with a
// home of its own, and fake programs that prove themselves as the service does.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_service.h"
#include "fixtures.h"
#include "program_run.h"
#include "signature/hello_proof.h"
#include "signature/sign_key.h"

namespace vlet::e2e {

inline constexpr const char* kOtherKeyHex = "ffeeddccbbaa99887766554433221100";

// What the client sees of the machine: a home of its own below the scenario's directory,
// and the key in VLET_SIGN_KEY unless the scenario takes it from elsewhere.
inline std::map<std::string, std::string> clientEnvironment(const std::filesystem::path& home,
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

inline std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The service's answer to the hello question of `head` on `port`, made with the test key, as a
// fake program that holds the key would give it.
inline FakeReply helloProof(const std::string& head, int port) {
  static const SignKey key = *parseSignKey(kTestKeyHex, "test key");
  const std::string body = "\"" +
                           computeHelloProof(static_cast<std::uint16_t>(port),
                                             queryValue(head, "n"), key) +
                           "\"";
  return {"HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body};
}

}  // namespace vlet::e2e
