// UTF-8, which everything inside the service uses, to and from the UTF-16 of the Windows API,
// converted only where a call crosses into Windows.
#pragma once

#include <string>
#include <string_view>

namespace vlet {

// Ill-formed UTF-8 becomes U+FFFD, which names no file that exists under the ill-formed name.
std::wstring toUtf16(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view utf16);

}  // namespace vlet
