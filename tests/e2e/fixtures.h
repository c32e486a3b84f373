// Places committed test fonts into a scenario's font directories.
#pragma once

#include <filesystem>
#include <string>

namespace vlet::e2e {

// Copies tests/fonts/<fixture> to <dir>/<as> (default: the fixture's own name), creating
// folders as needed; returns the new file's path.
inline std::filesystem::path installFont(const std::filesystem::path& dir,
                                         const std::string& fixture, std::string as = "") {
  if (as.empty()) as = fixture;
  auto target = dir / as;
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(std::filesystem::path(VLET_TEST_FONTS) / fixture, target,
                             std::filesystem::copy_options::overwrite_existing);
  return target;
}

}  // namespace vlet::e2e
