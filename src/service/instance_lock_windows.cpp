// The lock on Windows, by the host's own rule: a file that a live process holds open without
// sharing deletion cannot be removed. The lock file stays open for the life of the instance,
// open to others for reading and writing but never for deletion, so a second instance fails to
// remove it, while a file left by an ended instance is removed and created anew. Create-new
// settles two instances that start at the same moment.
#include <windows.h>
// After windows.h, which it needs.
#include <winternl.h>

#include <string>

#include "base/owner_only_windows.h"
#include "base/system_error.h"
#include "base/utf16_windows.h"
#include "service/instance_lock.h"

// Declared by no header of the user-mode SDK, but exported by ntdll: what the last failed
// call met, where GetLastError folds several causes into one code.
extern "C" NTSTATUS NTAPI RtlGetLastNtStatus();

namespace vlet {
namespace {

// A file that another process has deleted but still holds open keeps its name until that
// process lets go. Opening, querying or creating that name meanwhile fails with "access
// denied", which hides this status; seen while another start replaces a file left behind.
constexpr NTSTATUS kStatusDeletePending = static_cast<NTSTATUS>(0xC0000056);

DWORD lastError() { return ::GetLastError(); }

std::unexpected<Error> replacedByAnotherInstance(const std::string& name) {
  return fail("lock " + name + ": replaced by another instance", ErrorKind::kHeldByAnotherProcess);
}

bool isDeletePending(DWORD error) {
  return error == ERROR_ACCESS_DENIED && ::RtlGetLastNtStatus() == kStatusDeletePending;
}

// Whether a file (or anything else) of that name exists.
Result<bool> lockFileExists(const std::wstring& path, const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return true;
  const DWORD error = lastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  if (isDeletePending(error)) return replacedByAnotherInstance(name);
  return failSystem("lock " + name, static_cast<int>(error));
}

// Removes a lock file found under name. A live instance holds its file open without sharing
// deletion, so removing that fails with a sharing violation and leaves it as it is.
Result<void> removeLeftLock(const std::wstring& path, const std::string& name) {
  if (::DeleteFileW(path.c_str())) return {};
  const DWORD error = lastError();
  if (error == ERROR_SHARING_VIOLATION)
    return fail("lock " + name + ": held by another instance", ErrorKind::kHeldByAnotherProcess);
  // Another start removed it first; create-new decides which of the two goes on.
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
  if (isDeletePending(error)) return replacedByAnotherInstance(name);
  return failSystem("remove " + name, static_cast<int>(error));
}

// Creates the file for writing only, held open with reading and writing shared (others may
// learn the process identifier) and deletion never shared.
Result<File> createLockFile(const std::wstring& path, const std::string& name) {
  auto security = OwnerOnlySecurity::make("create " + name);
  if (!security) return propagate(security);
  HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                security->attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return File::adopt(reinterpret_cast<File::Native>(handle));
  const DWORD error = lastError();
  // The loser of two starts that both found no file, or both removed a left one, finds the
  // winner's file where there was none: a live instance.
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
    auto refused = failSystem("create " + name, static_cast<int>(error));
    refused.error().kind = ErrorKind::kHeldByAnotherProcess;
    return refused;
  }
  if (isDeletePending(error)) return replacedByAnotherInstance(name);
  return failSystem("create " + name, static_cast<int>(error));
}

// The identifier in decimal, nothing else, in one write.
Result<void> writeProcessId(const File& file, const std::string& name) {
  const std::string id = std::to_string(::GetCurrentProcessId());
  DWORD written = 0;
  if (!::WriteFile(reinterpret_cast<HANDLE>(file.native()), id.data(),
                   static_cast<DWORD>(id.size()), &written, nullptr))
    return failSystem("write " + name, static_cast<int>(lastError()));
  if (written != id.size()) return fail("write " + name + ": short write");
  return {};
}

}  // namespace

Result<InstanceLock> takeInstanceLock(const std::string& name) {
  const std::wstring path = toUtf16(name);
  auto exists = lockFileExists(path, name);
  if (!exists) return propagate(exists);
  if (*exists) {
    if (auto removed = removeLeftLock(path, name); !removed) return propagate(removed);
  }
  auto file = createLockFile(path, name);
  if (!file) return propagate(file);
  if (auto written = writeProcessId(*file, name); !written) return propagate(written);
  return InstanceLock(std::move(*file));
}

}  // namespace vlet
