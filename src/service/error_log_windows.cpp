#include "service/error_log_windows.h"

#include <cstdlib>
#include <system_error>

namespace vlet {

std::vector<std::filesystem::path> errorLogCandidates() {
  constexpr const wchar_t* kLogName = L"vlet.log";
  std::vector<std::filesystem::path> candidates;
  std::error_code ec;
  const auto working = std::filesystem::current_path(ec);
  candidates.push_back(ec ? std::filesystem::path(kLogName) : working / kLogName);
  const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
  if (local != nullptr && *local != L'\0')
    candidates.push_back(std::filesystem::path(local) / L"vlet" / kLogName);
  return candidates;
}

}  // namespace vlet
