// Collections made in a test from the faces of a committed font: many faces, faces sharing an
// offset table or each with a copy of its own, and faces that name no offset table at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

using sfnt::bytesOf;

// A pick that names no face of the source: the face's offset lies past the end of the file.
inline constexpr std::uint32_t kPastTheEnd = 0xFFFFFFFF;

enum class OffsetTables { kShared, kOnePerFace };

// A collection whose face i is face picks[i] of source, a font or a collection. The faces name
// source's own offset tables, or each has a copy of its own; either way they list source's
// tables.
std::string collectionOf(const std::string& source, const std::vector<std::uint32_t>& picks,
                         OffsetTables tables);

// count faces picked from faces in turn; the face at damaged, if any, names no face.
std::vector<std::uint32_t> picksInTurn(std::uint32_t count, std::uint32_t faces,
                                       std::uint32_t damaged = kPastTheEnd);

}  // namespace vlet::fontset
