// The FontName of a font's 'CFF ' table: the PostScript name a CFF-based OpenType font has
// even without a 'name' record for it.
#pragma once

#include <optional>
#include <string>

#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

// The first entry of the CFF Name INDEX (Adobe Technical Note #5176), or nothing when the
// table is damaged, holds no font, or the name is not printable ASCII (a deleted entry starts
// with a NUL byte).
std::optional<std::string> cffFontName(Bytes cffTable);

}  // namespace vlet::fontset
