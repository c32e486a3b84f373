#include "testing/descriptors_exhausted_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace vlet::testkit {

DescriptorsExhausted::DescriptorsExhausted() {
  int highest = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec))
    highest = std::max(highest, std::stoi(entry.path().filename().string()));
  if (ec) ADD_FAILURE() << "read /proc/self/fd: " << ec.message();
  ::getrlimit(RLIMIT_NOFILE, &saved_);
  rlimit lowered = saved_;
  lowered.rlim_cur = static_cast<rlim_t>(highest) + 16;
  lowered_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  EXPECT_TRUE(lowered_) << "lower the limit on open files: " << std::strerror(errno);
  copies_.reserve(lowered.rlim_cur);
  const int original = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (original >= 0) copies_.push_back(original);
  for (int copy = 0; original >= 0 && (copy = ::fcntl(original, F_DUPFD_CLOEXEC, 0)) >= 0;)
    copies_.push_back(copy);
  EXPECT_EQ(errno, EMFILE);
}

DescriptorsExhausted::~DescriptorsExhausted() {
  for (int fd : copies_) ::close(fd);
  if (lowered_) ::setrlimit(RLIMIT_NOFILE, &saved_);
}

}  // namespace vlet::testkit
