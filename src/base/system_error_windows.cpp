// Windows reports failures as GetLastError() codes; their text comes from the system's message
// table, in English where the system has it.
#include <windows.h>

#include <string>

#include "base/system_error.h"
#include "base/utf16_windows.h"

namespace vlet {
namespace {

std::string messageOf(int code) {
  const auto id = static_cast<DWORD>(code);
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t buffer[512];
  DWORD length = ::FormatMessageW(flags, nullptr, id, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  if (length == 0) {
    length = ::FormatMessageW(flags, nullptr, id, 0, buffer, static_cast<DWORD>(std::size(buffer)),
                              nullptr);
  }
  std::string text = toUtf8(std::wstring_view(buffer, length));
  // One line, without the line end and full stop the table puts after each message.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '.'))
    text.pop_back();
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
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

std::unexpected<Error> failSystem(std::string step, int code) {
  return fail(std::move(step) + ": " + messageOf(code), kindOfSystemError(code));
}

}  // namespace vlet
