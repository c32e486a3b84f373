// isOwnerOnly on POSIX hosts: the file's permission bits.
#include <sys/stat.h>

#include <sstream>

#include "testing/owner_only.h"

namespace vlet::testkit {

::testing::AssertionResult isOwnerOnly(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return ::testing::AssertionFailure() << "cannot stat " << path;
  const unsigned mode = status.st_mode & 0777;
  if (mode == 0600) return ::testing::AssertionSuccess();
  // AssertionResult streams each piece through a message of its own, so a manipulator would
  // not reach the number after it.
  std::ostringstream octal;
  octal << std::oct << mode;
  return ::testing::AssertionFailure() << path << " has mode 0" << octal.str();
}

}  // namespace vlet::testkit
