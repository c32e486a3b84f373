// The faces after the first, read the same way on every host: in order, up to the first that
// cannot be opened, and a face that names the offset table of an earlier face takes that
// face's record unread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "fontset/font_faces.h"
#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

// Face index of the font being read, through the host's engine; nothing when it cannot be
// opened. Throws only std::bad_alloc.
using FaceReader = std::function<std::optional<FaceMetadata>(std::int32_t index)>;

// Reads faces 1 onwards of font into faces, which holds face 0 and the face count, up to the
// first that cannot be opened or past kMaxFaceIndex. Throws only std::bad_alloc.
void readLaterFaces(Bytes font, FontFaces& faces, const FaceReader& readFace);

}  // namespace vlet::fontset
