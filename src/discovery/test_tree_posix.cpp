// The POSIX half of the test helpers: symbolic links.
#include <filesystem>

#include "discovery/test_tree.h"

namespace vlet::discovery::testing_support {

void TempTree::symlink(std::string_view target, std::string_view relative) const {
  std::filesystem::path full = path(relative);
  std::filesystem::create_directories(full.parent_path());
  std::filesystem::create_symlink(std::string(target), full);
}

}  // namespace vlet::discovery::testing_support
