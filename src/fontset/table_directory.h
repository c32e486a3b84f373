// The table directory of one face: the offset table that starts a font, or one of those a
// collection's header names, and the table records after it (OpenType font file format).
#pragma once

#include <cstdint>

#include "fontset/big_endian.h"

namespace vlet::fontset {

// Whether the offset table at offsetTable, its table records and every table they name lie
// whole inside font. Offsets count from the start of font.
bool tablesLieInside(Bytes font, std::uint32_t offsetTable);

}  // namespace vlet::fontset
