// What every fuzzing target does when a property fails: say which, then stop the run the way
// libFuzzer records as a finding (the input is saved as crash-<hash>).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vlet::fuzz {

// `detail` (the values involved) is printed beside the property, with unprintable bytes escaped.
inline void check(bool holds, const char* property, std::string_view detail = {}) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  if (!detail.empty()) {
    std::fputs("  with: ", stderr);
    for (unsigned char c : detail) {
      if (c >= 0x20 && c < 0x7f) {
        std::fputc(c, stderr);
      } else {
        std::fprintf(stderr, "\\x%02x", c);
      }
    }
    std::fputc('\n', stderr);
  }
  std::abort();
}

}  // namespace vlet::fuzz
