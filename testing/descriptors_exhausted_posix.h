// A process with no free file descriptor, for as long as a test needs it. POSIX hosts only
// (descriptors_exhausted_posix.cpp): there the soft limit on open files can be lowered below
// what the process holds; Windows has no such limit to run into.
#pragma once

#include <sys/resource.h>

#include <vector>

namespace vlet::testkit {

class DescriptorsExhausted {
 public:
  // Lowers the soft limit on open files to a few above the highest descriptor open, then fills
  // every free number below it with copies of one descriptor of /dev/null. Records a test
  // failure when the limit cannot be lowered or the last copy fails otherwise than with EMFILE.
  DescriptorsExhausted();
  // Closes the copies and restores the limit, so the process can open files again.
  ~DescriptorsExhausted();
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

 private:
  rlimit saved_{};
  bool lowered_ = false;
  std::vector<int> copies_;
};

}  // namespace vlet::testkit
