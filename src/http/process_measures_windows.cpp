// The measures on Windows: a file that no handle holds open can be opened without sharing.
#include <windows.h>

#include "http/process_measures.h"

namespace vlet::http::testing_support {

bool isFileOpen(const std::filesystem::path& path) {
  // No sharing at all: the open fails with a sharing violation while any handle is open.
  HANDLE handle = ::CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return false;
  }
  return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// The peak cannot be measured here (see the header): residentAtStartKiB_ stays unused.
ResidentPeak::ResidentPeak() = default;

std::optional<std::size_t> ResidentPeak::growthKiB() const { return std::nullopt; }

}  // namespace vlet::http::testing_support
