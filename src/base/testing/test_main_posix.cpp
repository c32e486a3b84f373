// The main of the test programs that read mapped files: like GoogleTest's own, after the
// process-wide setting that the service's main makes for those reads.
#include <gtest/gtest.h>

#include "base/mapped_file_posix.h"

int main(int argc, char** argv) {
  vlet::installBusErrorHandler();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
