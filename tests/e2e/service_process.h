// Starts the built service in a fresh working directory and stops it, so that every
// end-to-end scenario runs against the real executable and leaves no process behind. Each
// host starts, watches and stops processes its own way (service_process_posix.cpp,
// service_process_windows.cpp).
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace vlet::e2e {

// A fresh working directory for each scenario, from the test kit.
using testkit::TempDir;

// How the service's standard streams are connected.
enum class Streams {
  // Input empty; what it writes to standard output and error is kept: in files in the working
  // directory on POSIX ("stdout.txt", "stderr.txt"), through pipes on Windows, as a launcher
  // that reads the service's line would.
  kKept,
  // Nobody reads them: on Windows the service gets no standard handles at all, as when the
  // desktop starts it; on POSIX, where a program expects its three descriptors open, they lead
  // to /dev/null.
  kUnread,
};

class ServiceProcess {
 public:
  // Starts the executable in `workDir` with exactly `environment` and `arguments`.
  ServiceProcess(const std::filesystem::path& workDir,
                 const std::map<std::string, std::string>& environment,
                 const std::vector<std::string>& arguments = {}, Streams streams = Streams::kKept);
  ~ServiceProcess();  // stops the process if it still runs
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  long pid() const;
  // True once the service answers HTTP on 127.0.0.1:port while the process lives.
  bool waitUntilListening(int port, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The exit status once the process ended by itself within `limit`, else nothing.
  std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void stop();
  // What the service wrote so far, all of it once it has ended; empty for Streams::kUnread.
  std::string standardOutput() const;
  std::string standardError() const;
  // What the process holds resident now, in KiB; -1 when that cannot be read.
  long residentKiB() const;

 private:
  struct Running;  // the host's hold on the process and its output
  std::unique_ptr<Running> running_;
  std::optional<int> status_;
};

// The environment most scenarios use: a known key and font directories below `root`
// ("<root>/system" and "<root>/user"; the user directory is
// "<root>/user/Microsoft/Windows/Fonts"), and what the host needs to run a program at all.
std::map<std::string, std::string> standardEnvironment(const std::filesystem::path& root);
std::filesystem::path systemFontDir(const std::filesystem::path& root);
std::filesystem::path userFontDir(const std::filesystem::path& root);

inline constexpr const char* kTestKeyHex = "00112233445566778899aabbccddeeff";

namespace host {
// The variables a program needs on this host beyond those of the scenario.
std::map<std::string, std::string> baseEnvironment(const std::filesystem::path& root);
}  // namespace host

}  // namespace vlet::e2e
