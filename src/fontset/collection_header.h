// The header of a font collection (a .ttc file): its tag, its face count and where each face's
// offset table starts. Read by every host's reader to tell which faces share an offset table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "fontset/big_endian.h"

namespace vlet::fontset {

// Whether font begins as a collection does, with the tag 'ttcf'.
bool isCollection(Bytes font);

// Where a collection's header holds its face count, a 32-bit number, and where its list of
// offsets begins, one 32-bit offset per face, counted from the start of the file.
inline constexpr std::size_t kCollectionFaceCountAt = 8;
inline constexpr std::size_t kCollectionOffsetTablesAt = 12;

// Whether the header of collection claims at least one face, and no more than the file has
// room for: each face takes at least its 4-byte offset in the header and an offset table of 12
// bytes with one 16-byte table record. FreeType opens no face of a collection that claims
// more; the DirectWrite side refuses such a file too, so that both see the same faces.
bool collectionHeaderFits(Bytes collection);

// Where the header of a collection puts the offset table of face index; nothing when the
// header does not reach that far.
std::optional<std::uint32_t> offsetTableOf(Bytes collection, std::uint32_t index);

}  // namespace vlet::fontset
