// Reads the faces of one font file while the file's bytes are at hand, through the host's own
// font engine: FreeType on POSIX hosts (font_faces_posix.cpp), DirectWrite on Windows
// (font_faces_windows.cpp). Both decode the same tables into the same records.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fontset/face_metadata.h"
#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

// FreeType keeps the face index in the low 16 bits of its index argument, so it can open no
// face beyond this index whatever the file claims. The DirectWrite side keeps to the same
// limit, so that a file has the same faces on every host.
inline constexpr std::int32_t kMaxFaceIndex = 0xFFFF;

struct FontFaces {
  // The number of faces the file claims, at most INT32_MAX.
  std::int32_t faceCount = 0;
  // The faces from index 0 up to, not including, the first that cannot be opened; when none
  // fails, every face up to kMaxFaceIndex.
  std::vector<FaceMetadata> faces;
  // Reading stopped at a face that cannot be opened, which may have later faces that can.
  bool stoppedAtDamagedFace = false;
};

// The faces of font. Nothing when the font engine cannot start or the first face does not open
// as an sfnt font: then the bytes hold no font. Throws only std::bad_alloc.
std::optional<FontFaces> readFontFaces(Bytes font);

// Face index of font, read on its own; nothing when the font engine cannot start or the face
// does not open. Throws only std::bad_alloc.
std::optional<FaceMetadata> readFontFace(Bytes font, std::int32_t index);

}  // namespace vlet::fontset
