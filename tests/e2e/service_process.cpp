// What starting the service looks like on every host: the scenario's environment, and waiting for
// the service to listen.
#include "service_process.h"

#include <thread>

#include "http_client.h"

namespace vlet::e2e {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Any HTTP answer will do: a connection alone could reach another program holding the port.
bool answersHttp(int port) {
  auto reply = sendRaw(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  return reply && reply->status != 0;
}

}  // namespace

bool ServiceProcess::waitUntilListening(int port, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (answersHttp(port)) return true;
    if (waitForExit(0ms)) return false;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

fs::path systemFontDir(const fs::path& root) { return root / "system" / "Fonts"; }
fs::path userFontDir(const fs::path& root) {
  return root / "user" / "Microsoft" / "Windows" / "Fonts";
}

std::map<std::string, std::string> standardEnvironment(const fs::path& root) {
  auto environment = host::baseEnvironment(root);
  environment["VLET_SIGN_KEY"] = kTestKeyHex;
  environment["windir"] = (root / "system").string();
  environment["localappdata"] = (root / "user").string();
  return environment;
}

}  // namespace vlet::e2e
