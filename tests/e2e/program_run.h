// Runs a program to its end as a child process, with exactly the given environment, and
// keeps what it wrote: for end-to-end tests of command-line programs.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vlet::e2e {

struct ProgramRun {
  int status = -1;  // the exit status; 128 + the signal's number when a signal ended it
  std::string standardOutput;
  std::string standardError;
};

// Runs `executable` with `arguments` in `workDir`, standard input empty, its two outputs kept
// in files in `scratchDir`. A program still running after a minute is killed, so a hang
// fails the test instead of leaving a process behind.
ProgramRun runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      const std::filesystem::path& workDir,
                      const std::filesystem::path& scratchDir);

}  // namespace vlet::e2e
