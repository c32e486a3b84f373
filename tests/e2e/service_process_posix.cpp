// The service as a POSIX child process: fork and exec with its output in files, stopped by
// signals, its memory read from /proc.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "service_process.h"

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

}  // namespace

struct ServiceProcess::Running {
  fs::path workDir;
  pid_t pid = -1;
};

ServiceProcess::ServiceProcess(const fs::path& workDir,
                               const std::map<std::string, std::string>& environment,
                               const std::vector<std::string>& arguments, Streams streams)
    : running_(std::make_unique<Running>()) {
  running_->workDir = workDir;
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const bool kept = streams == Streams::Kept;
  std::string out = kept ? (workDir / "stdout.txt").string() : "/dev/null";
  std::string err = kept ? (workDir / "stderr.txt").string() : "/dev/null";
  std::string dir = workDir.string();
  std::string exe = VLET_EXECUTABLE;
  std::vector<std::string> argumentTexts = arguments;
  std::vector<char*> argv{exe.data()};
  for (auto& argument : argumentTexts) argv.push_back(argument.data());
  argv.push_back(nullptr);

  running_->pid = ::fork();
  if (running_->pid == 0) {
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

long ServiceProcess::pid() const { return running_->pid; }

std::optional<int> ServiceProcess::waitForExit(std::chrono::milliseconds limit) {
  if (status_) return status_;
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(running_->pid, &status, WNOHANG);
    if (done == running_->pid) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

void ServiceProcess::stop() {
  if (running_->pid <= 0 || status_) return;
  ::kill(running_->pid, SIGTERM);
  if (!waitForExit(5s)) {
    ::kill(running_->pid, SIGKILL);
    waitForExit(5s);
  }
}

std::string ServiceProcess::standardOutput() const {
  return readText(running_->workDir / "stdout.txt");
}
std::string ServiceProcess::standardError() const {
  return readText(running_->workDir / "stderr.txt");
}

long ServiceProcess::residentKiB() const {
  std::ifstream status("/proc/" + std::to_string(running_->pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

namespace host {

std::map<std::string, std::string> baseEnvironment(const fs::path& root) {
  return {{"HOME", root.string()}, {"PATH", "/usr/bin:/bin"}};
}
}  // namespace host

}  // namespace vlet::e2e
