// The sfnt layout's readers and writers. Positions are summed in 64 bits, so no offset read
// from a font wraps around.
#include "sfnt/layout.h"

#include <algorithm>
#include <bit>

namespace vlet::sfnt {
namespace {

// The least a collection's face takes: its offset in the header, an offset table and one
// table record.
constexpr std::uint64_t kLeastBytesPerFace =
    kCollectionOffsetSize + kOffsetTableSize + kTableRecordSize;

bool fits(Bytes bytes, std::uint64_t at, std::uint64_t length) {
  return at <= bytes.size() && bytes.size() - at >= length;
}

}  // namespace

SearchFields searchFieldsFor(std::uint16_t tableCount) {
  if (tableCount == 0) return {};
  const auto entries = std::bit_floor(tableCount);
  const auto searchRange = static_cast<std::uint16_t>(entries * kTableRecordSize);
  return {searchRange, static_cast<std::uint16_t>(std::bit_width(tableCount) - 1),
          static_cast<std::uint16_t>(tableCount * kTableRecordSize - searchRange)};
}

std::optional<std::uint32_t> readSfntVersion(Bytes font, std::uint64_t at) {
  if (!fits(font, at, 4)) return std::nullopt;
  return readU32(font, at);
}

std::optional<OffsetTable> readOffsetTable(Bytes font, std::uint64_t at) {
  if (!fits(font, at, kOffsetTableSize)) return std::nullopt;
  return OffsetTable{*readU32(font, at), *readU16(font, at + kTableCountAt)};
}

std::uint64_t recordsInside(Bytes font, std::uint64_t offsetTable, std::uint64_t count) {
  if (!fits(font, offsetTable, kOffsetTableSize)) return 0;
  const std::uint64_t room = font.size() - offsetTable - kOffsetTableSize;
  return std::min(count, room / kTableRecordSize);
}

std::optional<TableRecord> readTableRecord(Bytes font, std::uint64_t offsetTable,
                                           std::uint64_t index) {
  const std::uint64_t at = tableRecordAt(offsetTable, index);
  if (at < offsetTable || !fits(font, at, kTableRecordSize)) return std::nullopt;
  return TableRecord{*readU32(font, at), *readU32(font, at + 4), *readU32(font, at + 8),
                     *readU32(font, at + 12)};
}

bool isCollection(Bytes font) { return readU32(font, 0) == kCollectionTag; }

std::optional<std::uint32_t> collectionFaceCount(Bytes collection) {
  return readU32(collection, kCollectionFaceCountAt);
}

bool collectionHeaderFits(Bytes collection) {
  const std::uint32_t faces = collectionFaceCount(collection).value_or(0);
  return faces > 0 && faces <= collection.size() / kLeastBytesPerFace;
}

std::optional<std::uint32_t> offsetTableOf(Bytes collection, std::uint32_t index) {
  return readU32(collection, kCollectionOffsetTablesAt + kCollectionOffsetSize * index);
}

std::uint32_t tableChecksum(Bytes bytes) {
  std::uint32_t sum = 0;
  const std::size_t whole = bytes.size() & ~std::size_t{3};
  for (std::size_t i = 0; i < whole; i += 4) sum += *readU32(bytes, i);
  std::uint32_t last = 0;
  for (std::size_t i = whole; i < bytes.size(); ++i)
    last |= std::uint32_t{bytes[i]} << (24 - 8 * (i - whole));
  return sum + last;
}

void writeOffsetTable(std::span<std::uint8_t> out, const OffsetTable& table) {
  const SearchFields search = searchFieldsFor(table.tableCount);
  writeU32(out, table.sfntVersion);
  writeU16(out.subspan(kTableCountAt), table.tableCount);
  writeU16(out.subspan(kSearchRangeAt), search.searchRange);
  writeU16(out.subspan(kEntrySelectorAt), search.entrySelector);
  writeU16(out.subspan(kRangeShiftAt), search.rangeShift);
}

void writeTableRecord(std::span<std::uint8_t> out, const TableRecord& record) {
  writeU32(out, record.tag);
  writeU32(out.subspan(4), record.checksum);
  writeU32(out.subspan(8), record.offset);
  writeU32(out.subspan(12), record.length);
}

void writeCollectionHeader(std::span<std::uint8_t> out,
                           std::span<const std::uint32_t> offsetTables) {
  writeU32(out, kCollectionTag);
  writeU32(out.subspan(kCollectionVersionAt), kCollectionVersion1);
  writeU32(out.subspan(kCollectionFaceCountAt), static_cast<std::uint32_t>(offsetTables.size()));
  std::size_t at = kCollectionOffsetTablesAt;
  for (std::uint32_t offset : offsetTables) {
    writeU32(out.subspan(at), offset);
    at += kCollectionOffsetSize;
  }
}

}  // namespace vlet::sfnt
