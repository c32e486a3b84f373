// The owner-only descriptor, named by the user's SID rather than as the file's owner ("owner
// rights"), which Wine cannot map to Unix permissions: it would make the file unreadable even to
// its owner.
#include "base/owner_only_windows.h"

// After windows.h, which it needs.
#include <sddl.h>

#include <vector>

#include "base/system_error.h"

namespace vlet {
namespace {

int lastError() { return static_cast<int>(::GetLastError()); }

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
struct LocalFreer {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// The text form of the SID of the user this process runs as.
Result<std::wstring> userSid(const std::string& step) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
    return failSystem(step, lastError());
  std::unique_ptr<void, HandleCloser> tokenOwner(token);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  // TOKEN_USER holds pointers: the buffer must be aligned for them.
  std::vector<void*> buffer(size / sizeof(void*) + 1);
  if (!::GetTokenInformation(token, TokenUser, buffer.data(),
                             static_cast<DWORD>(buffer.size() * sizeof(void*)), &size))
    return failSystem(step, lastError());
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
    return failSystem(step, lastError());
  std::unique_ptr<void, LocalFreer> textOwner(text);
  return std::wstring(text);
}

}  // namespace

Result<OwnerOnlySecurity> OwnerOnlySecurity::make(const std::string& step) {
  auto sid = userSid(step);
  if (!sid) return propagate(sid);
  const std::wstring text = L"D:P(A;;FA;;;" + *sid + L")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
    return failSystem(step, lastError());
  OwnerOnlySecurity security;
  security.descriptor_.reset(descriptor);
  security.attributes_ = {sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  return security;
}

}  // namespace vlet
