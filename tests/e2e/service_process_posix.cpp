// The service as a POSIX child process, its output in files, stopped by signals, its memory
// read from /proc.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "child_process_posix.h"
#include "service_process.h"

namespace vlet::e2e {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ServiceProcess::Running {
  fs::path workDir;
  pid_t pid = -1;
};

ServiceProcess::ServiceProcess(const fs::path& workDir,
                               const std::map<std::string, std::string>& environment,
                               const std::vector<std::string>& arguments, Streams streams)
    : running_(std::make_unique<Running>()) {
  running_->workDir = workDir;
  const bool kept = streams == Streams::kKept;
  const std::string out = kept ? (workDir / "stdout.txt").string() : "/dev/null";
  const std::string err = kept ? (workDir / "stderr.txt").string() : "/dev/null";
  running_->pid = startChild(VLET_EXECUTABLE, arguments, environment, workDir, out, err);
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
      status_ = exitStatusOf(status);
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
