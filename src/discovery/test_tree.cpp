#include "discovery/test_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vlet::discovery::testing {

TempTree::TempTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vlet-discovery-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  if (made == nullptr) ADD_FAILURE() << "mkdtemp failed";
  root_ = pattern;
}

TempTree::~TempTree() {
  std::error_code ignored;
  // Restore permissions a test took away, so that everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(root_, ignored);
}

std::string TempTree::path(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

void TempTree::add(std::string_view relative) const {
  std::filesystem::path full = path(relative);
  if (relative.ends_with('/')) {
    std::filesystem::create_directories(full);
    return;
  }
  std::filesystem::create_directories(full.parent_path());
  std::ofstream{full};
  ASSERT_TRUE(std::filesystem::exists(full)) << full;
}

void TempTree::symlink(std::string_view target, std::string_view relative) const {
  std::filesystem::path full = path(relative);
  std::filesystem::create_directories(full.parent_path());
  std::filesystem::create_symlink(std::string(target), full);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  if (value) {
    ::setenv(name_.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    ::setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

FontDirsIn::FontDirsIn(const TempTree& tree)
    : system(tree.path("win/Fonts")),
      user(tree.path("local/Microsoft/Windows/Fonts")),
      windir_("windir", tree.path("win")),
      localAppData_("localappdata", tree.path("local")) {}

}  // namespace vlet::discovery::testing
