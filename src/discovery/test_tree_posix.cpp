// The POSIX half of the test helpers: the C library's environment, and symbolic links.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "discovery/test_tree.h"

namespace vlet::discovery::testing_support {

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

}  // namespace vlet::discovery::testing_support
