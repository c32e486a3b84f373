#include "child_process_posix.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vlet::e2e {

pid_t startChild(const std::string& executable, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& workDir, const std::string& outputFile,
                 const std::string& errorFile) {
  // Everything the child needs is made before fork: after it, only async-signal-safe calls.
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
  const std::string dir = workDir.string();

  const pid_t pid = ::fork();
  if (pid == 0) {
    int outFd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int errFd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int nullFd = ::open("/dev/null", O_RDONLY);
    if (outFd < 0 || errFd < 0 || nullFd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(nullFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    ::execve(exe.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

int exitStatusOf(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vlet::e2e
