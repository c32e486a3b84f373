// ScopedEnv over the process environment through the Windows API, which is where the service
// reads its variables (the C runtime's getenv keeps a copy of its own).
#include <windows.h>

#include "base/utf16_windows.h"
#include "testing/scoped_env.h"

namespace vlet::testkit {
namespace {

std::optional<std::string> variable(const std::wstring& name) {
  std::wstring value;
  ::SetLastError(ERROR_SUCCESS);
  for (DWORD size = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0); size != 0;) {
    value.resize(size);
    const DWORD length = ::GetEnvironmentVariableW(name.c_str(), value.data(), size);
    if (length < size) {
      value.resize(length);
      return toUtf8(value);
    }
    size = length;
  }
  if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return std::string();
}

void setVariable(const std::string& name, const std::optional<std::string>& value) {
  const std::wstring wideValue = value ? toUtf16(*value) : std::wstring();
  ::SetEnvironmentVariableW(toUtf16(name).c_str(), value ? wideValue.c_str() : nullptr);
}

}  // namespace

std::optional<std::string> environmentValue(const std::string& name) {
  return variable(toUtf16(name));
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), saved_(environmentValue(name_)) {
  setVariable(name_, value);
}

ScopedEnv::~ScopedEnv() { setVariable(name_, saved_); }

}  // namespace vlet::testkit
