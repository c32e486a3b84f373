// The two fields of the 'OS/2' table that a font menu shows: the vendor and the licence to embed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sfnt/big_endian.h"

namespace vlet::details {

using sfnt::Bytes;

// achVendID with trailing spaces (and NUL bytes, which some fonts pad it with) removed, its bytes
// as written; nothing when the table is too short to hold it.
[[nodiscard]] std::optional<std::string> vendorOf(Bytes os2);

// The licence fsType grants: "installable", "restricted", "preview-print" or "editable";
// nothing when the table is too short to hold fsType.
[[nodiscard]] std::optional<std::string_view> embeddingOf(Bytes os2);

}  // namespace vlet::details
