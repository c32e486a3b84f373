// What only the FreeType reader has: the later faces of a collection with a long list of faces
// are each opened through a view of their own (face_view.h), and what FreeType read through
// views is counted, so that tests can hold its cost to a fixed amount per face.
#pragma once

#include <cstdint>
#include <optional>

#include "fontset/font_faces.h"
#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

// Up to this many faces, each face of a collection is opened through the whole file, as
// FreeType opens any font. FreeType then reads the header's list of offset tables again for
// every face, but a list this short costs less than any face does, and reading from memory
// spares the copies FreeType makes of whatever it reads through a stream of ours (for a large
// CJK face, over a megabyte). Past it, each face is opened through a view that shows FreeType
// that face alone (face_view.h), so the cost stays linear in the number of faces.
inline constexpr std::int32_t kMaxFacesOpenedWhole = 256;

// readFontFaces, adding to viewBytesRead what FreeType read through views, which grows with
// the number of faces and not faster.
std::optional<FontFaces> readFontFaces(Bytes font, std::uint64_t& viewBytesRead);

}  // namespace vlet::fontset
