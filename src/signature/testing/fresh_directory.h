// A new empty folder for one test of the key file, named for the test and the process, so that
// tests running side by side never share one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vlet::testing_support {

inline std::filesystem::path freshDirectory() {
  auto dir = std::filesystem::temp_directory_path() /
             ("vlet-signkey-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace vlet::testing_support
