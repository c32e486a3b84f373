// UTF-8 as Unicode defines it, written out apart from the service's own decoder so that the
// fuzzing targets can hold the service to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vlet::fuzz {

// The length of the well-formed UTF-8 sequence starting at text[i] (Unicode's table of
// well-formed byte sequences), or 0 when none starts there.
inline std::size_t wellFormedLength(std::string_view text, std::size_t i) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  auto inRange = [&](std::size_t k, unsigned low, unsigned high) {
    return k < text.size() && at(k) >= low && at(k) <= high;
  };
  const unsigned lead = at(i);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return inRange(i + 1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return inRange(i + 1, low, high) && inRange(i + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return inRange(i + 1, low, high) && inRange(i + 2, 0x80, 0xBF) && inRange(i + 3, 0x80, 0xBF)
               ? 4
               : 0;
  }
  return 0;
}

inline std::string withReplacements(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = wellFormedLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

inline bool isWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = wellFormedLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace vlet::fuzz
