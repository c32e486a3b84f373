// Starts the built service in a fresh working directory and stops it by pid, so that every
// end-to-end scenario runs against the real executable and leaves no process behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vlet::e2e {

// A fresh, empty directory for one test, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class ServiceProcess {
 public:
  // Starts the executable in `workDir` with exactly `environment` and `arguments`; standard
  // output and error go to files in workDir ("stdout.txt", "stderr.txt").
  ServiceProcess(const std::filesystem::path& workDir,
                 const std::map<std::string, std::string>& environment,
                 const std::vector<std::string>& arguments = {});
  ~ServiceProcess();  // stops the process if it still runs
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  pid_t pid() const { return pid_; }
  // True once a connection to 127.0.0.1:port succeeds while the process lives.
  bool waitUntilListening(int port, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The exit status once the process ended by itself within `limit`, else nothing.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void stop();
  std::string standardOutput() const;
  std::string standardError() const;

 private:
  std::filesystem::path workDir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The environment most scenarios use: a known key and font directories below `root`
// ("<root>/system" and "<root>/user"; the user directory is
// "<root>/user/Microsoft/Windows/Fonts").
std::map<std::string, std::string> standardEnvironment(const std::filesystem::path& root);
std::filesystem::path systemFontDir(const std::filesystem::path& root);
std::filesystem::path userFontDir(const std::filesystem::path& root);

inline constexpr const char* kTestKeyHex = "00112233445566778899aabbccddeeff";

}  // namespace vlet::e2e
