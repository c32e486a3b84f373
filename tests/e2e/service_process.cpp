// What starting the service looks like on every host: the scenario's directory and
// environment, and waiting for the service to listen.
#include "service_process.h"

#include <atomic>
#include <random>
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

TempDir::TempDir() {
  static const std::string run = std::to_string(std::random_device{}());
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() / ("vlet-e2e-" + run + "-" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave directories without permissions and read-only files (which Windows does
  // not remove); give them back before removing.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, ec);
    } else if (it->is_regular_file(ec)) {
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
  }
  fs::remove_all(path_, ec);
}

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
