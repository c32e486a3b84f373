// Reads the Name INDEX that follows the CFF header, checking every size and offset.
#include "fontset/cff_name.h"

#include <algorithm>
#include <cstdint>

namespace vlet::fontset {
namespace {

constexpr std::size_t kHeaderSizeAt = 2;  // header: major, minor, hdrSize, offSize
constexpr std::uint8_t kCffMajorVersion = 1;

// An offset of size bytes (1 to 4), big-endian.
std::optional<std::uint32_t> readOffset(Bytes bytes, std::size_t at, std::size_t size) {
  if (at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes[at + i];
  return value;
}

bool isPrintableAscii(std::uint8_t byte) { return byte >= 0x21 && byte <= 0x7E; }

}  // namespace

std::optional<std::string> cffFontName(Bytes cff) {
  if (cff.size() <= kHeaderSizeAt || cff[0] != kCffMajorVersion) return std::nullopt;
  std::size_t index = cff[kHeaderSizeAt];
  auto count = sfnt::readU16(cff, index);
  if (!count || *count == 0 || index + 2 >= cff.size()) return std::nullopt;
  std::size_t offSize = cff[index + 2];
  if (offSize < 1 || offSize > 4) return std::nullopt;
  // Offsets count from 1, relative to the byte before the data that follows the offsets.
  std::size_t offsets = index + 3;
  std::size_t dataBase = offsets + (std::size_t{*count} + 1) * offSize - 1;
  auto first = readOffset(cff, offsets, offSize);
  auto next = readOffset(cff, offsets + offSize, offSize);
  if (!first || !next || *first < 1 || *next <= *first) return std::nullopt;
  if (dataBase + *next > cff.size()) return std::nullopt;
  Bytes name = cff.subspan(dataBase + *first, *next - *first);
  if (!std::ranges::all_of(name, isPrintableAscii)) return std::nullopt;
  return std::string(name.begin(), name.end());
}

}  // namespace vlet::fontset
