// Everything the library reports about one face, read once while the font's bytes are at hand
// so that later questions about the face need neither the bytes nor the font engine. Both
// hosts decode the same tables here, each loading them through its own engine, so a font
// gives the same record on either.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sfnt/layout.h"

namespace vlet::fontset {

struct FaceMetadata {
  std::optional<std::string> postScriptName;  // nothing when the face names none
  std::optional<std::string> familyName;
  std::int32_t weight;
  std::int32_t width;
  std::int32_t slant;
  bool operator==(const FaceMetadata&) const = default;
};

using sfnt::sfntTag;

// The bytes of one table of an open face, by tag; empty when the face has none or it cannot
// be read. Throws only std::bad_alloc.
using TableLoader = std::function<std::vector<std::uint8_t>(std::uint32_t tag)>;

// The names and classes of one face, from its 'name', OS/2 and head tables, and its 'CFF '
// table when it names no PostScript name; each table is loaded at most once. A table that
// cannot be read counts as absent. Throws only std::bad_alloc.
FaceMetadata readFaceMetadata(const TableLoader& loadTable);

}  // namespace vlet::fontset
