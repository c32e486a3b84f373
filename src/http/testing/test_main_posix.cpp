// The main of the test programs that serve: like GoogleTest's own, after the process-wide
// settings that the service's main makes (main_posix.cpp).
#include <gtest/gtest.h>

#include "base/mapped_file_posix.h"
#include "http/file_sender_posix.h"

int main(int argc, char** argv) {
  vlet::http::ignoreBrokenPipe();
  vlet::installBusErrorHandler();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
