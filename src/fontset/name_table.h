// Choosing and decoding one name from a font's sfnt 'name' table, read from the raw table
// bytes so that a record of length zero still counts as present.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

inline constexpr std::uint16_t kFamilyNameId = 1;
inline constexpr std::uint16_t kPostScriptNameId = 6;
inline constexpr std::uint16_t kTypographicFamilyNameId = 16;

// The UTF-8 text of name nameId, or nothing when no usable record has it. The record is the
// first in table order of: Windows platform with US English (any encoding); else Windows with
// encoding 0, 1 or 10; else Macintosh Roman English (1/0/0); else the Unicode platform.
// Records whose text lies outside the table are skipped; a table cut short ends the search.
std::optional<std::string> findName(Bytes nameTable, std::uint16_t nameId);

}  // namespace vlet::fontset
