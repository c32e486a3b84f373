// The instance lock on Windows: what the held file allows others (reading and writing, never
// removal), who may open it, and the texts of its failures.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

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

using discovery::testing::TempTree;

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;
struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// The host's text for a failure code, as the lock reports causes.
std::string cause(DWORD code) {
  return failSystem("", static_cast<int>(code)).error().text.substr(2);
}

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

// The SIDs that the file's access list allows anything.
std::vector<std::string> allowedAccounts(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status =
      ::GetNamedSecurityInfoW(toUtf16(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &descriptor);
  EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
  std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
  std::vector<std::string> accounts;
  if (status != ERROR_SUCCESS || dacl == nullptr) return accounts;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace)) continue;
    auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<PSID>(&allowed->SidStart), &text)) continue;
    accounts.push_back(toUtf8(text));
    ::LocalFree(text);
  }
  return accounts;
}

std::string processAccount() {
  HANDLE token = nullptr;
  EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  OwnedHandle owned(token);
  char buffer[256];
  DWORD size = 0;
  EXPECT_TRUE(::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
  wchar_t* text = nullptr;
  EXPECT_TRUE(::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text));
  std::string account = toUtf8(text);
  ::LocalFree(text);
  return account;
}

// Only this account is allowed in; SYSTEM too where Wine, which keeps no access lists and
// derives one from the file's mode, adds it. A file that took its folder's defaults would let
// in Users, Everyone or Administrators as well.
TEST(InstanceLockWindows, FileLetsInOurAccountAlone) {
  const std::string system = "S-1-5-18";
  for (bool staleFile : {false, true}) {
    SCOPED_TRACE(staleFile ? "replacing a file left behind" : "fresh");
    TempTree tree;
    const std::string name = tree.path("vlet.lock");
    if (staleFile) std::ofstream(name) << "1";
    auto lock = takeInstanceLock(name);
    ASSERT_TRUE(lock) << lock.error().text;
    const auto accounts = allowedAccounts(name);
    EXPECT_NE(std::find(accounts.begin(), accounts.end(), processAccount()), accounts.end());
    for (const auto& account : accounts)
      EXPECT_TRUE(account == processAccount() || account == system) << account;
  }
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
    EXPECT_EQ(lock.error().text, c.step + " " + name + ": " + cause(c.code));
    EXPECT_EQ(lock.error().kind, ErrorKind::kOther);
    if (c.prepare == "read-only")
      ::SetFileAttributesW(toUtf16(name).c_str(), FILE_ATTRIBUTE_NORMAL);  // for the clean-up
  }
}

}  // namespace
}  // namespace vlet
