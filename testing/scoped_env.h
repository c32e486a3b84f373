// An environment variable set or unset for one test and put back as it was afterwards.
#pragma once

#include <optional>
#include <string>

namespace vlet::testkit {

// The value of `name` in the environment ScopedEnv works on, or nothing when it is unset.
std::optional<std::string> environmentValue(const std::string& name);

class ScopedEnv {
 public:
  // Sets `name` to `value`, or unsets it when there is no value; the destructor restores the
  // value it had, or unsets it again if it had none. Goes through the environment the service
  // reads on this host: the C library's on POSIX (scoped_env_posix.cpp), the process's own
  // through the Windows API on Windows (scoped_env_windows.cpp), whose C runtime keeps a copy
  // of its own.
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace vlet::testkit
