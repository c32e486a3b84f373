// Windows reports failures as GetLastError() codes; their text comes from the system's message
// table, in English where the system has it.
#include <windows.h>

#include <memory>
#include <string>

#include "base/system_error.h"
#include "base/utf16_windows.h"

namespace vlet {
namespace {

struct LocalFreer {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// The system's message for id in the given language; empty when it has none there.
std::wstring systemMessage(DWORD id, DWORD language) {
  const DWORD flags =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the allocated text.
  const DWORD length = ::FormatMessageW(flags, nullptr, id, language,
                                        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::unique_ptr<void, LocalFreer> owner(buffer);
  return length == 0 ? std::wstring() : std::wstring(buffer, length);
}

std::string messageOf(int code) {
  const auto id = static_cast<DWORD>(code);
  std::wstring wide = systemMessage(id, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  if (wide.empty()) wide = systemMessage(id, 0);
  // One line: each run of line ends and spaces becomes one space, and the full stop the table
  // puts after each message goes.
  std::string text;
  for (char c : toUtf8(wide)) {
    const bool space = c == '\r' || c == '\n' || c == ' ';
    if (space && (text.empty() || text.back() == ' ')) continue;
    text.push_back(space ? ' ' : c);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
  if (text.empty()) text = "system error " + std::to_string(id);
  return text;
}

}  // namespace

ErrorKind kindOfSystemError(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NONPAGED_SYSTEM_RESOURCES:
    case ERROR_PAGED_SYSTEM_RESOURCES:
    case ERROR_COMMITMENT_LIMIT:
    case ERROR_NOT_ENOUGH_QUOTA:
      return ErrorKind::kOutOfResources;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return ErrorKind::kHeldByAnotherProcess;
    default:
      return ErrorKind::kOther;
  }
}

Error systemError(int code) {
  return Error{messageOf(code), kindOfSystemError(code),
               std::error_code(code, std::system_category())};
}

}  // namespace vlet
