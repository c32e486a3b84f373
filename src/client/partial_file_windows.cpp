// A partial file's steps on Windows. The file is opened sharing deletion, so that an
// interruption can remove it while the download still holds it open (interruption_windows.cpp).
#include <windows.h>

#include "base/system_error.h"
#include "base/utf16_windows.h"
#include "client/partial_file_host.h"

namespace vlet::client {

Result<File> createNewFile(const std::string& path) {
  HANDLE handle = ::CreateFileW(toUtf16(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return File::adopt(reinterpret_cast<File::Native>(handle));
  const DWORD error = ::GetLastError();
  auto failure = failSystem("create " + path, static_cast<int>(error));
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
    failure.error().kind = ErrorKind::kAlreadyExists;
  return failure;
}

Result<void> flushToDisk(const File& file, const std::string& path) {
  if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(file.native())))
    return failSystem("write " + path, static_cast<int>(::GetLastError()));
  return {};
}

Result<void> replaceFile(const std::string& from, const std::string& to) {
  if (!::MoveFileExW(toUtf16(from).c_str(), toUtf16(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return failSystem("rename " + from, static_cast<int>(::GetLastError()));
  return {};
}

void removeFile(const std::string& path) { ::DeleteFileW(toUtf16(path).c_str()); }

}  // namespace vlet::client
