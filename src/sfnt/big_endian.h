// Big-endian integers as sfnt stores them, read with a bounds check and written in place. Every
// length and offset inside a font is untrusted, so a read past the end gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vlet::sfnt {

// Bytes of a font that someone else owns; a reader never keeps them past its return.
using Bytes = std::span<const std::uint8_t>;

// The number at offset; nothing when any of its bytes lies outside bytes.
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

// Writes value at the start of out, which must hold at least 2 (or 4) bytes.
inline void writeU16(std::span<std::uint8_t> out, std::uint16_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 8);
  out[1] = static_cast<std::uint8_t>(value);
}

inline void writeU32(std::span<std::uint8_t> out, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// The bytes of text, to read or write a font held in a string; they live as long as text
// keeps its length.
[[nodiscard]] inline Bytes bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
[[nodiscard]] inline std::span<std::uint8_t> writableBytesOf(std::string& text) {
  return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

}  // namespace vlet::sfnt
