// isOwnerOnly on Windows: the file's access list, read entry by entry. The Windows form of
// checking for permission 0600.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>
#include <vector>

#include "base/utf16_windows.h"
#include "testing/owner_only.h"

namespace vlet::testkit {

::testing::AssertionResult isOwnerOnly(const std::string& path) {
  struct LocalFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
  };
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status =
      ::GetNamedSecurityInfoW(toUtf16(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &list, nullptr, &descriptor);
  if (status != ERROR_SUCCESS) return ::testing::AssertionFailure() << "no access list: " << status;
  std::unique_ptr<void, LocalFreer> descriptorOwner(descriptor);
  if (list == nullptr) return ::testing::AssertionFailure() << "no access list: anyone may enter";

  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
    return ::testing::AssertionFailure() << "no process token";
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<void*> user(size / sizeof(void*) + 1);
  const BOOL gotUser = ::GetTokenInformation(
      token, TokenUser, user.data(), static_cast<DWORD>(user.size() * sizeof(void*)), &size);
  ::CloseHandle(token);
  if (!gotUser) return ::testing::AssertionFailure() << "no user for the process";
  PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  std::vector<void*> system(SECURITY_MAX_SID_SIZE / sizeof(void*) + 1);
  DWORD systemSize = SECURITY_MAX_SID_SIZE;
  ::CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &systemSize);

  bool userAllowed = false;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(list, i, &entry)) return ::testing::AssertionFailure() << "unreadable entry";
    if (static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    PSID sid = &allowed->SidStart;
    if (::EqualSid(sid, userSid)) {
      const DWORD readWrite = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
      userAllowed = (allowed->Mask & readWrite) == readWrite;
      continue;
    }
    if (::EqualSid(sid, system.data())) continue;
    wchar_t* text = nullptr;
    ::ConvertSidToStringSidW(sid, &text);
    std::unique_ptr<void, LocalFreer> textOwner(text);
    return ::testing::AssertionFailure()
           << "access allowed to " << (text != nullptr ? toUtf8(text) : "another SID");
  }
  if (!userAllowed) return ::testing::AssertionFailure() << "the user may not read and write it";
  return ::testing::AssertionSuccess();
}

}  // namespace vlet::testkit
