// Reads the faces of one font file through FreeType while the file's bytes are at hand. Faces
// are opened from the bytes as they are, except the later faces of a collection with a long
// list of faces, each opened through a view of its own (face_view.h). A face that names the
// offset table of an earlier face takes that face's record unread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fontset/big_endian.h"
#include "fontset/face_metadata.h"

namespace vlet::fontset {

// FreeType keeps the face index in the low 16 bits of its index argument, so no face beyond
// this index can be opened whatever the file claims.
inline constexpr std::int32_t kMaxFaceIndex = 0xFFFF;

// Up to this many faces, each face of a collection is opened through the whole file, as
// FreeType opens any font. FreeType then reads the header's list of offset tables again for
// every face, but a list this short costs less than any face does, and reading from memory
// spares the copies FreeType makes of whatever it reads through a stream of ours (for a large
// CJK face, over a megabyte). Past it, each face is opened through a view that shows FreeType
// that face alone (face_view.h), so the cost stays linear in the number of faces.
inline constexpr std::int32_t kMaxFacesOpenedWhole = 256;

struct FontFaces {
  // The number of faces the file claims, at most INT32_MAX.
  std::int32_t faceCount = 0;
  // The faces from index 0 up to, not including, the first that cannot be opened; when none
  // fails, every face up to kMaxFaceIndex.
  std::vector<FaceMetadata> faces;
  // Reading stopped at a face that cannot be opened, which may have later faces that can.
  bool stoppedAtDamagedFace = false;
  // What FreeType read through views, which grows with the number of faces and not faster.
  std::uint64_t viewBytesRead = 0;
};

// The faces of font. Nothing when FreeType cannot start or the first face does not open as an
// sfnt font: then the bytes hold no font. Throws only std::bad_alloc.
std::optional<FontFaces> readFontFaces(Bytes font);

// Face index of font, read on its own; nothing when FreeType cannot start or the face does not
// open. Throws only std::bad_alloc.
std::optional<FaceMetadata> readFontFace(Bytes font, std::int32_t index);

}  // namespace vlet::fontset
