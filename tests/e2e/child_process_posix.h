// Starting a program as a child process on POSIX hosts, shared by the service's and the
// command-line client's end-to-end tests.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vlet::e2e {

// Starts `executable` with `arguments` and exactly `environment` in `workDir`, standard input
// empty and its two outputs written to the files named (created or emptied). Returns the
// child's pid, or -1 when it could not be started; a child that cannot open its files or enter
// `workDir` ends with status 127.
pid_t startChild(const std::string& executable, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& workDir, const std::string& outputFile,
                 const std::string& errorFile);

// The exit status from waitpid's report; 128 + the signal's number when a signal ended it.
int exitStatusOf(int waitStatus);

// The whole content of a file; empty when it cannot be read.
std::string readText(const std::filesystem::path& path);

}  // namespace vlet::e2e
