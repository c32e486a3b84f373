// Owners of the FreeType objects this library holds, and the one table read it needs.
// Only this library's sources include FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDeleter>;

struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

// The calling thread's FreeType instance, started on the thread's first call and ended when the
// thread ends; null when FreeType cannot start (a later call tries again). Faces opened from it
// must be closed on the same thread. Starting an instance registers every FreeType module anew,
// which costs more than opening a small font; an instance per thread keeps faces of different
// threads apart without that cost per file.
FT_Library threadLibrary();

// Face index of the font in bytes, an sfnt font or collection member; null otherwise, and
// when FreeType cannot take that many bytes. The bytes must outlive the face.
FaceHandle openSfntFace(FT_Library library, Bytes bytes, FT_Long index);
// The same, read through stream, which must outlive the face.
FaceHandle openSfntFace(FT_Library library, FT_Stream stream, FT_Long index);

// The bytes of the face's table tag; empty when the face has none or it cannot be read.
std::vector<std::uint8_t> loadTable(FT_Face face, FT_ULong tag);

}  // namespace vlet::fontset
