#include <sys/stat.h>

#include "service/testing/owner_only.h"

namespace vlet::testing_support {

::testing::AssertionResult isOwnerOnly(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return ::testing::AssertionFailure() << "cannot stat " << path;
  const unsigned mode = status.st_mode & 0777;
  if (mode != 0600)
    return ::testing::AssertionFailure() << path << " has mode 0" << std::oct << mode;
  return ::testing::AssertionSuccess();
}

}  // namespace vlet::testing_support
