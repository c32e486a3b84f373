// A program run to its end as a child process, its output in files.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "child_process_posix.h"
#include "program_run.h"

namespace vlet::e2e {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

ProgramRun runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const fs::path& workDir, const fs::path& scratchDir) {
  const std::string out = (scratchDir / "program-stdout.txt").string();
  const std::string err = (scratchDir / "program-stderr.txt").string();
  const pid_t pid = startChild(executable, arguments, environment, workDir, out, err);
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
  run.status = exitStatusOf(waitStatus);
  run.standardOutput = readText(out);
  run.standardError = readText(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

}  // namespace vlet::e2e
