// One face of a font collection made into a font file of its own: browsers draw only the first
// face of a collection, so a page that wants another face needs that face alone. Pure byte
// work on the collection's bytes, free of any font engine, so every host shares it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

enum class Outlines {
  kTrueType,  // sfntVersion 0x00010000 or 'true': a .ttf
  kCff,       // sfntVersion 'OTTO': a .otf
};

struct StandaloneFont {
  std::string bytes;
  Outlines outlines = Outlines::kTrueType;
};

// One run of a standalone font's bytes, taken from the collection or from the cut's own bytes.
struct CutPiece {
  std::uint64_t offset = 0;  // in the collection, or in MemberCut::own
  std::uint32_t length = 0;
  bool fromCollection = false;
};

// A standalone font described without its tables' bytes: the font is the pieces one after the
// other. Its own bytes are the table directory, head's checkSumAdjustment and the zeros that pad
// a table, so what it holds depends on the number of tables only (at most 64 KiB of directory
// and four pieces a table), never on their lengths.
struct MemberCut {
  Outlines outlines = Outlines::kTrueType;
  std::uint64_t size = 0;  // the sum of the pieces' lengths
  std::string own;
  std::vector<CutPiece> pieces;
};

// The standalone font of face `index` of `collection`: the face's offset table with its tables
// in tag order, each copied from the collection, starting on a 4-byte boundary and padded with
// zeros to one; the binary search fields recomputed for the table count; every table checksum
// computed over the padded table, and head's checkSumAdjustment set so that the whole font sums
// to 0xB1B0AFBA (both with the adjustment counted as zero).
//
// The tables are the ones FreeType keeps when it opens the face: a table record that starts past
// the end of the file is passed over, as is one whose table runs past it, except 'hmtx' and
// 'vmtx', which are cut to the whole words left in the file; of a tag listed twice the first
// record counts. Tables may share bytes.
//
// Every number in the collection is untrusted. Fails with one line naming the cause, without
// the file's name: "not a collection", "face 7 is not in the collection (3 faces)",
// "the table directory lies past the end of the file", "the face has no tables",
// "the face lists more tables than a font file can hold", "table 'head' is too short",
// "the face's tables claim more bytes than the file holds" (their lengths together). So the
// font is never larger than the collection plus its table directory and padding. Throws only
// std::bad_alloc.
[[nodiscard]] Result<MemberCut> cutCollectionMember(Bytes collection, std::uint32_t index);

// The bytes of `cut`, a cut of `collection`, one after the other in memory.
[[nodiscard]] std::string joinCut(const MemberCut& cut, Bytes collection);

// cutCollectionMember's font whole in memory, for tools and tests; fails as it does.
[[nodiscard]] Result<StandaloneFont> extractCollectionMember(Bytes collection, std::uint32_t index);

}  // namespace vlet::fontset
