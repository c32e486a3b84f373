#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

#include "base/utf16_windows.h"
#include "service/testing/owner_only.h"

namespace vlet::testing_support {
namespace {

struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreeDeleter>;
struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};

constexpr const char* kSystem = "S-1-5-18";

std::string sidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return "?";
  LocalMemory owned(text);
  return toUtf8(text);
}

std::string processAccount() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return "?";
  std::unique_ptr<void, HandleCloser> owned(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::byte> user(size);
  if (!::GetTokenInformation(token, TokenUser, user.data(), size, &size)) return "?";
  return sidText(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

}  // namespace

::testing::AssertionResult isOwnerOnly(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD status =
      ::GetNamedSecurityInfoW(toUtf16(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &descriptor);
  if (status != ERROR_SUCCESS)
    return ::testing::AssertionFailure()
           << "cannot read the access list of " << path << ": " << status;
  LocalMemory owned(descriptor);
  if (dacl == nullptr) return ::testing::AssertionFailure() << path << " lets in everybody";
  const std::string account = processAccount();
  bool ownerAllowed = false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(dacl, i, &entry)) return ::testing::AssertionFailure() << "unreadable entry";
    if (static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    const std::string sid = sidText(reinterpret_cast<PSID>(&allowed->SidStart));
    if (sid == account) {
      ownerAllowed = true;
      continue;
    }
    if (sid != kSystem) return ::testing::AssertionFailure() << path << " lets in " << sid;
  }
  if (!ownerAllowed) return ::testing::AssertionFailure() << path << " shuts out " << account;
  return ::testing::AssertionSuccess();
}

}  // namespace vlet::testing_support
