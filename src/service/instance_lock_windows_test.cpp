// The instance lock on Windows: what the held file allows others (reading and writing, never
// removal), who may open it, and the texts of its failures.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/system_error.h"
#include "base/utf16_windows.h"
#include "discovery/test_tree.h"
#include "service/instance_lock.h"
#include "service/testing/process_id.h"

namespace vlet {
namespace {

using discovery::testing_support::TempTree;

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

OwnedHandle openShared(const std::string& path, DWORD access) {
  HANDLE handle = ::CreateFileW(toUtf16(path).c_str(), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return OwnedHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

TEST(InstanceLockWindows, HeldFileIsOpenToReadersAndWritersButCannotBeRemoved) {
  TempTree tree;
  const std::string name = tree.path("vlet.lock");
  auto lock = takeInstanceLock(name);
  ASSERT_TRUE(lock) << lock.error().text;

  EXPECT_FALSE(::DeleteFileW(toUtf16(name).c_str()));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  const std::wstring elsewhere = toUtf16(tree.path("moved.lock"));
  EXPECT_FALSE(::MoveFileExW(toUtf16(name).c_str(), elsewhere.c_str(), 0));

  // Another program may read the process identifier, and may open the file for writing.
  OwnedHandle reader = openShared(name, GENERIC_READ);
  ASSERT_TRUE(reader) << ::GetLastError();
  char id[32] = {};
  DWORD got = 0;
  ASSERT_TRUE(::ReadFile(reader.get(), id, sizeof id, &got, nullptr));
  EXPECT_EQ(std::string(id, got), testing_support::processIdText());
  EXPECT_TRUE(openShared(name, GENERIC_WRITE)) << ::GetLastError();

  // Released, the file is an ordinary one that the next start removes.
  { InstanceLock released = std::move(*lock); }
  reader.reset();
  EXPECT_TRUE(::DeleteFileW(toUtf16(name).c_str())) << ::GetLastError();
}

TEST(InstanceLockWindows, OtherFailuresAreReported) {
  struct Case {
    const char* what;
    std::string prepare;  // "dir", "read-only" or "" for nothing
    std::string name;
    std::string step;
    DWORD code;
  };
  const Case cases[] = {
      // Removing a directory is refused ("access denied"), whatever it holds.
      {"a directory in its place", "dir", "vlet.lock", "remove", ERROR_ACCESS_DENIED},
      // A read-only file cannot be removed either; it is no live instance.
      {"a read-only file in its place", "read-only", "vlet.lock", "remove", ERROR_ACCESS_DENIED},
      {"a missing folder", "", "none/vlet.lock", "create", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    const std::string name = tree.path(c.name);
    if (c.prepare == "dir") tree.add(c.name + "/");
    if (c.prepare == "read-only") {
      std::ofstream(name) << "1";
      ASSERT_TRUE(::SetFileAttributesW(toUtf16(name).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    auto lock = takeInstanceLock(name);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, std::error_code(static_cast<int>(c.code), std::system_category()));
    EXPECT_TRUE(lock.error().text.starts_with(c.step + " " + name + ": ")) << lock.error().text;
    EXPECT_EQ(lock.error().kind, ErrorKind::kOther);
    if (c.prepare == "read-only")
      ::SetFileAttributesW(toUtf16(name).c_str(), FILE_ATTRIBUTE_NORMAL);  // for the clean-up
  }
}

}  // namespace
}  // namespace vlet
