// Wine's own ntdll tells its version; the one of Windows has no such function.
#include <windows.h>

#include "fontset/testing/under_wine.h"

namespace vlet::fontset {

bool runsUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace vlet::fontset
