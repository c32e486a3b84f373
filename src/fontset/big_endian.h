// Bounds-checked reads of big-endian integers from a font table, as sfnt stores them. Every
// length and offset inside a font is untrusted, so a read past the end gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vlet::fontset {

using Bytes = std::span<const std::uint8_t>;

[[nodiscard]] inline std::optional<std::uint16_t> readU16(Bytes bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
  return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}

}  // namespace vlet::fontset
