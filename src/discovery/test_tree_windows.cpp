// The Windows half of the test helpers: the process environment through the Windows API, which
// is where the font directories are read from (the C runtime's getenv keeps a copy of its own).
#include <gtest/gtest.h>
#include <windows.h>

#include "base/utf16_windows.h"
#include "discovery/host_path.h"
#include "discovery/test_tree.h"

namespace vlet::discovery::testing_support {
namespace {

std::optional<std::string> variable(const std::wstring& name) {
  std::wstring value;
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

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), saved_(variable(toUtf16(name_))) {
  setVariable(name_, value);
}

ScopedEnv::~ScopedEnv() { setVariable(name_, saved_); }

namespace {

std::string absoluteLinkTree() {
  auto root = makeAbsolute(VLET_LINK_TREE);
  if (!root) {
    ADD_FAILURE() << root.error().text;
    return VLET_LINK_TREE;
  }
  if (::GetFileAttributesW(toUtf16(*root).c_str()) == INVALID_FILE_ATTRIBUTES)
    ADD_FAILURE() << "no tree of links at " << *root << ": CTest makes it before this test runs";
  return *root;
}

}  // namespace

LinkTree::LinkTree()
    : root_(absoluteLinkTree()),
      windir_("windir", path("win")),
      localAppData_("localappdata", path("local")) {}

std::string LinkTree::path(std::string_view relative) const {
  return root_ + kPathSeparator + hostSeparators(std::string(relative));
}

}  // namespace vlet::discovery::testing_support
