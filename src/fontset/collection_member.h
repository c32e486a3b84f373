// One face of a font collection made into a font file of its own: browsers draw only the first
// face of a collection, so a page that wants another face needs that face alone. Pure byte
// work on the collection's bytes, free of any font engine, so every host shares it.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"
#include "fontset/big_endian.h"

namespace vlet::fontset {

enum class Outlines {
  kTrueType,  // sfntVersion 0x00010000 or 'true': a .ttf
  kCff,       // sfntVersion 'OTTO': a .otf
};

struct StandaloneFont {
  std::string bytes;
  Outlines outlines = Outlines::kTrueType;
};

// The standalone font of face `index` of `collection`: the face's offset table with its tables
// in tag order, each copied from the collection, starting on a 4-byte boundary and padded with
// zeros to one; the binary search fields recomputed for the table count; every table checksum
// computed over the padded table, and head's checkSumAdjustment set so that the whole font sums
// to 0xB1B0AFBA (both with the adjustment counted as zero).
//
// Every number in the collection is untrusted. Fails with one line naming the cause, without
// the file's name: "not a collection", "face 7 is not in the collection (3 faces)",
// "the table directory lies past the end of the file", "table 'glyf' lies past the end of the
// file", "tables 'glyf' and 'loca' overlap", "table 'cmap' is listed twice", "the face has no
// tables", "the face lists more tables than a font file can hold", "table 'head' is too
// short". Since the tables must lie apart inside the file, the
// result is never larger than twice the collection, and nothing else is allocated beyond the
// table records. Throws only std::bad_alloc.
[[nodiscard]] Result<StandaloneFont> extractCollectionMember(Bytes collection, std::uint32_t index);

}  // namespace vlet::fontset
