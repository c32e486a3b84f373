#include "base/testing/access_windows.h"
#include "service/testing/owner_only.h"

namespace vlet::testing_support {

::testing::AssertionResult isOwnerOnly(const std::string& path) {
  return onlyTheUserHasAccess(path);
}

}  // namespace vlet::testing_support
