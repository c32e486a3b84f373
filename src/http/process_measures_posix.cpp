// The measures on Linux, read from /proc/self.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "http/process_measures.h"

namespace vlet::http::testing_support {
namespace {

// A figure of /proc/self/status in KiB, such as "VmRSS" (resident now) or "VmHWM" (the
// peak since the start, or since the last reset through clear_refs).
std::size_t statusKiB(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  std::size_t value = 0;
  while (status >> key) {
    if (key == name + ":" && status >> value) return value;
    status.ignore(1 << 10, '\n');
  }
  ADD_FAILURE() << "no " << name << " in /proc/self/status";
  return 0;
}

}  // namespace

bool isFileOpen(const std::filesystem::path& path) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == path) return true;
  }
  return false;
}

ResidentPeak::ResidentPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";  // resets VmHWM to what is resident now
  residentAtStartKiB_ = statusKiB("VmRSS");
}

std::optional<std::size_t> ResidentPeak::growthKiB() const {
  // The kernel folds each thread's page counts into the process's figures only now and then,
  // so a peak read soon after the reset can stand below the resident figure read at the start:
  // no growth, not a wrapped-around difference.
  const std::size_t peakKiB = statusKiB("VmHWM");
  return peakKiB > residentAtStartKiB_ ? peakKiB - residentAtStartKiB_ : 0;
}

}  // namespace vlet::http::testing_support
