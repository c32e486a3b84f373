// Every offset and length in a table directory is untrusted: the sums are made in 64 bits, so
// that none wraps around.
#include "fontset/table_directory.h"

#include <optional>

namespace vlet::fontset {
namespace {

// sfntVersion, numTables, searchRange, entrySelector, rangeShift.
constexpr std::uint64_t kOffsetTableSize = 12;
constexpr std::size_t kTableCountAt = 4;
// tag, checksum, offset, length.
constexpr std::uint64_t kTableRecordSize = 16;
constexpr std::size_t kRecordOffsetAt = 8;
constexpr std::size_t kRecordLengthAt = 12;

bool liesInside(Bytes font, std::uint64_t offset, std::uint64_t length) {
  return offset <= font.size() && length <= font.size() - offset;
}

}  // namespace

bool tablesLieInside(Bytes font, std::uint32_t offsetTable) {
  const std::optional<std::uint16_t> tableCount = readU16(font, offsetTable + kTableCountAt);
  if (!tableCount) return false;
  const std::uint64_t records = std::uint64_t{offsetTable} + kOffsetTableSize;
  if (!liesInside(font, records, *tableCount * kTableRecordSize)) return false;
  for (std::uint64_t record = records; record < records + *tableCount * kTableRecordSize;
       record += kTableRecordSize) {
    // The records lie inside, as checked above.
    const std::uint32_t offset = readU32(font, record + kRecordOffsetAt).value_or(0);
    const std::uint32_t length = readU32(font, record + kRecordLengthAt).value_or(0);
    if (!liesInside(font, offset, length)) return false;
  }
  return true;
}

}  // namespace vlet::fontset
