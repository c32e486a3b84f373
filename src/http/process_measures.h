// What the server tests measure of their own process: whether a file is still open, and how
// far resident memory rose. Each host reads them its own way (process_measures_posix.cpp,
// process_measures_windows.cpp).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace vlet::http::testing_support {

// Whether a handle to the file at path is open. POSIX hosts look at this process's
// descriptors; Windows cannot tell whose handle holds a file, so there any process's counts.
bool isFileOpen(const std::filesystem::path& path);

// Watches the peak of this process's resident memory from its construction on.
class ResidentPeak {
 public:
  ResidentPeak();
  // How far the peak rose above what was resident at construction, in KiB; nothing where the
  // host cannot tell. Linux can: the peak can be reset to what is resident now. Windows keeps
  // one peak for the life of the process, which a test cannot reset, and Wine's memory
  // counters do not follow the process's memory at all.
  std::optional<std::size_t> growthKiB() const;

 private:
  std::size_t residentAtStartKiB_ = 0;
};

}  // namespace vlet::http::testing_support
