// Everything the library reports about one face, read once while the font's bytes are at hand
// so that later questions about the face need neither the bytes nor FreeType.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fontset/freetype_handles.h"

namespace vlet::fontset {

struct FaceMetadata {
  std::optional<std::string> postScriptName;  // nothing when the face names none
  std::optional<std::string> familyName;
  std::int32_t weight;
  std::int32_t width;
  std::int32_t slant;
  bool operator==(const FaceMetadata&) const = default;
};

// The names and classes of an open sfnt face. A table that cannot be read counts as absent.
// Throws only std::bad_alloc.
FaceMetadata readFaceMetadata(FT_Face face);

}  // namespace vlet::fontset
