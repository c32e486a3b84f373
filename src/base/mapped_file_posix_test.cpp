// Mappings on POSIX hosts, where a mapped file that another process shortens raises SIGBUS in
// its reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/mapped_file.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

fs::path scratch(const std::string& name) {
  return fs::temp_directory_path() / ("vlet-mapped-" + std::to_string(::getpid()) + "-" + name);
}

TEST(MappedFile, FileShrinkingDuringAGuardedReadIsReportedNotFatal) {
  auto path = scratch("shrink");
  const std::size_t size = 1 << 20;
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
  auto mapped = MappedFile::open(path.string());
  ASSERT_TRUE(mapped);

  unsigned long sum = 0;
  bool intact = mapped->guardedRead([&] {
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
    for (std::byte b : mapped->bytes()) sum += static_cast<unsigned char>(b);
  });
  EXPECT_FALSE(intact);
  EXPECT_EQ(sum, 4096ul * 'x');  // the vanished pages read as zeros

  // A later guarded read over untouched pages is intact again.
  EXPECT_TRUE(mapped->guardedRead([&] { sum = static_cast<unsigned char>(mapped->bytes()[0]); }));
  fs::remove(path);
}

TEST(MappedFile, BusErrorOutsideAGuardStillEndsTheProcess) {
  EXPECT_DEATH(
      {
        auto path = scratch("unguarded");
        std::ofstream(path, std::ios::binary) << std::string(1 << 16, 'x');
        auto mapped = MappedFile::open(path.string());
        ::truncate(path.c_str(), 0);
        volatile unsigned char c = static_cast<unsigned char>(mapped->bytes()[8192]);
        (void)c;
      },
      "");
}

}  // namespace
}  // namespace vlet
