// A program run to its end with fork and exec, its output in files.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "program_run.h"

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

int statusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

ProgramRun runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const fs::path& workDir, const fs::path& scratchDir) {
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string exe = executable;
  std::vector<std::string> argumentTexts = arguments;
  std::vector<char*> argv{exe.data()};
  for (auto& argument : argumentTexts) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const std::string out = (scratchDir / "program-stdout.txt").string();
  const std::string err = (scratchDir / "program-stderr.txt").string();
  const std::string dir = workDir.string();

  const pid_t pid = ::fork();
  if (pid == 0) {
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
  ProgramRun run;
  if (pid < 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  int waitStatus = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &waitStatus, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &waitStatus, 0);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  run.status = statusOf(waitStatus);
  run.standardOutput = readText(out);
  run.standardError = readText(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

}  // namespace vlet::e2e
