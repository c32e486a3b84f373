// Viewing a file on POSIX hosts, where another process may shorten a mapped file under its
// reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/file_view.h"
#include "testing/temp_file.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

TEST(ViewWholeFile, MappedFileShrinkingUnderTheReaderIsAnError) {
  const testkit::TempFile file("view-shrink", std::string(kMapThreshold * 2, 'x'));
  const fs::path& path = file.path();
  auto viewed = viewWholeFile(path.string(), [&](std::span<const std::byte> bytes) {
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    volatile unsigned char last = static_cast<unsigned char>(bytes.back());
    (void)last;
  });
  ASSERT_FALSE(viewed);
  EXPECT_EQ(viewed.error().text, "read " + path.string() + ": the file changed while it was read");
}

}  // namespace
}  // namespace vlet
