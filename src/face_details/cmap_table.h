// Which code points a face covers, from the best Unicode subtable of its 'cmap'.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "sfnt/big_endian.h"

namespace vlet::details {

using sfnt::Bytes;

// [first, last], both included.
using CodePointRange = std::pair<std::uint32_t, std::uint32_t>;

// The code points the best Unicode subtable of cmap maps to a glyph other than 0, as sorted,
// disjoint ranges with a gap between any two (adjacent ones are joined). The subtable is the
// first of these, by (platform, encoding) and format, whose encoding record and format field
// cmap holds:
//   (3,10) format 12, (0,4) format 12, (0,6) format 13, (3,10) format 13: the full repertoire;
//   (3,1), (0,3), (0,2), (0,1), (0,0) format 4: the Basic Multilingual Plane;
//   (3,0) format 4: a symbol font, whose glyphs sit at U+F020 and on.
// Empty when there is none. What a subtable lies about is read as its end: groups, segments
// and glyph IDs past the end of cmap are left out. Overlapping format 12 or 13 groups give the
// union of what each maps; format 4 is read as its binary search reads it, each code taken from
// the first segment whose endCode is not below it. The work is linear in the subtable's length
// (format 12 and 13: n log n in its groups).
[[nodiscard]] std::vector<CodePointRange> unicodeCoverage(Bytes cmap);

}  // namespace vlet::details
