#include "service_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace vlet::e2e {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool canConnect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("vlet-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave directories without permissions; give them back before removing.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
  fs::remove_all(path_, ec);
}

ServiceProcess::ServiceProcess(const fs::path& workDir,
                               const std::map<std::string, std::string>& environment,
                               const std::vector<std::string>& arguments)
    : workDir_(workDir) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string out = (workDir / "stdout.txt").string();
  std::string err = (workDir / "stderr.txt").string();
  std::string dir = workDir.string();
  std::string exe = VLET_EXECUTABLE;
  std::vector<std::string> argumentTexts = arguments;
  std::vector<char*> argv{exe.data()};
  for (auto& argument : argumentTexts) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int nullFd = ::open("/dev/null", O_RDONLY);
    if (outFd < 0 || errFd < 0 || nullFd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(nullFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    ::execve(exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
}

ServiceProcess::~ServiceProcess() { stop(); }

bool ServiceProcess::waitUntilListening(int port, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (canConnect(port)) return true;
    if (waitForExit(0ms)) return false;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

std::optional<int> ServiceProcess::waitForExit(std::chrono::milliseconds limit) {
  if (status_) return status_;
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

void ServiceProcess::stop() {
  if (pid_ <= 0 || status_) return;
  ::kill(pid_, SIGTERM);
  if (!waitForExit(5s)) {
    ::kill(pid_, SIGKILL);
    waitForExit(5s);
  }
}

std::string ServiceProcess::standardOutput() const { return readText(workDir_ / "stdout.txt"); }
std::string ServiceProcess::standardError() const { return readText(workDir_ / "stderr.txt"); }

fs::path systemFontDir(const fs::path& root) { return root / "system" / "Fonts"; }
fs::path userFontDir(const fs::path& root) {
  return root / "user" / "Microsoft" / "Windows" / "Fonts";
}

std::map<std::string, std::string> standardEnvironment(const fs::path& root) {
  return {{"VLET_SIGN_KEY", kTestKeyHex},
          {"windir", (root / "system").string()},
          {"localappdata", (root / "user").string()},
          {"HOME", root.string()},
          {"PATH", "/usr/bin:/bin"}};
}

}  // namespace vlet::e2e
