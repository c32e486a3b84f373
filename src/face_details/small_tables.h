// The one-number tables ('head', 'maxp', 'post', 'COLR'), and what the face's table tags alone
// say of its outlines and colour formats.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "sfnt/big_endian.h"

namespace vlet::details {

using sfnt::Bytes;

// head.unitsPerEm; nothing when the table is too short.
[[nodiscard]] std::optional<std::uint16_t> unitsPerEmOf(Bytes head);

// maxp.numGlyphs (both versions have it); nothing when the table is too short.
[[nodiscard]] std::optional<std::uint16_t> glyphCountOf(Bytes maxp);

// Whether post.isFixedPitch is not zero; nothing when the table is too short.
[[nodiscard]] std::optional<bool> isMonospaceOf(Bytes post);

// Which of "COLRv0" and "COLRv1" a 'COLR' table is: version 0 is COLRv0; version 1 is COLRv1,
// and COLRv0 as well when it keeps base glyph records of version 0 for older renderers. Any
// other version, or a table too short for its header, is neither.
struct ColrVersions {
  bool v0 = false;
  bool v1 = false;
};
[[nodiscard]] ColrVersions colrVersionsOf(Bytes colr);

// The outline format by which tables the face has (has(tag)): "TrueType" with 'glyf', else
// "CFF2" with 'CFF2', else "CFF" with 'CFF ', else "Bitmap" with any bitmap strike table
// ('EBDT', 'CBDT', 'sbix', Apple's 'bdat'); nothing without any of them.
[[nodiscard]] std::optional<std::string_view> outlineFormatOf(
    const std::function<bool(std::uint32_t)>& has);

}  // namespace vlet::details
