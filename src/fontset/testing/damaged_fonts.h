// Damaged copies of a committed font, made in a test: one face's tables in turn starting or
// running past the end of the file, missing, empty or zeroed, and its version tag replaced, as
// fonts on real disks are damaged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vlet::fontset {

struct DamagedFont {
  std::string damage;  // what was done, for a test's trace
  std::string bytes;
};

// Damaged copies of font, a single font or a collection; the damage is done to the directory
// of face `face`.
std::vector<DamagedFont> damagedCopies(const std::string& font, std::uint32_t face = 0);

// font with the field at `at` (from the start of table `tag` of the face at offsetTable) set
// to the 16-bit value; font unchanged when the face has no such table.
std::string withTableU16(std::string font, std::uint32_t offsetTable, const char* tag,
                         std::uint32_t at, std::uint16_t value);

}  // namespace vlet::fontset
