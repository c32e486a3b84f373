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

[[nodiscard]] inline std::optional<std::uint32_t> readU32(Bytes bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
  return static_cast<std::uint32_t>(bytes[offset]) << 24 |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 8 | bytes[offset + 3];
}

}  // namespace vlet::fontset
