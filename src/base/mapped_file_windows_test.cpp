// Mappings on Windows, which refuses to shorten a file while a view of it is mapped: a mapped
// file never changes under its reader, and guarded reads have nothing to report.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/file_view.h"
#include "base/mapped_file.h"
#include "testing/temp_file.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

// Shortens the file at path to length bytes through a handle of its own, as another process
// would; the error code, or ERROR_SUCCESS.
DWORD shorten(const fs::path& path, LONGLONG length) {
  HANDLE handle = ::CreateFileW(path.wstring().c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
  LARGE_INTEGER end{};
  end.QuadPart = length;
  DWORD error = ERROR_SUCCESS;
  if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
    error = ::GetLastError();
  ::CloseHandle(handle);
  return error;
}

TEST(MappedFile, MappedFileCannotBeShortened) {
  const testkit::TempFile file("mapped-shrink", std::string(1 << 20, 'x'));
  const fs::path& path = file.path();
  {
    auto mapped = MappedFile::open(path.string());
    ASSERT_TRUE(mapped) << mapped.error().text;
    unsigned long sum = 0;
    EXPECT_TRUE(mapped->guardedRead([&] {
      EXPECT_EQ(shorten(path, 4096), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
      for (std::byte b : mapped->bytes()) sum += static_cast<unsigned char>(b);
    }));
    EXPECT_EQ(sum, (1ul << 20) * 'x');
  }
  // Once the view is gone the file may change again.
  EXPECT_EQ(shorten(path, 4096), static_cast<DWORD>(ERROR_SUCCESS));
}

// What the POSIX host reports as "the file changed while it was read" cannot happen here: the
// file keeps its length while viewed, and the view succeeds.
TEST(ViewWholeFile, MappedFileKeepsItsLengthUnderTheReader) {
  const testkit::TempFile file("mapped-view", std::string(kMapThreshold * 2, 'x'));
  const fs::path& path = file.path();
  std::size_t seen = 0;
  auto viewed = viewWholeFile(path.string(), [&](std::span<const std::byte> bytes) {
    EXPECT_EQ(shorten(path, 0), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
    seen = bytes.size();
    EXPECT_EQ(static_cast<char>(bytes.back()), 'x');
  });
  ASSERT_TRUE(viewed) << viewed.error().text;
  EXPECT_EQ(seen, kMapThreshold * 2);
}

}  // namespace
}  // namespace vlet
