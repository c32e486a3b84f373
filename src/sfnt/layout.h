// The sfnt container, described once: the offset table that opens every TrueType and OpenType
// font, its table records, and the header of a font collection ('ttcf'), as the OpenType font
// file format (ISO/IEC 14496-22, its "Font file" chapter) lays them out. Everything that reads
// or writes that layout (the face cut, the rule for which faces open, the partial reader, the
// test builders, the fuzz targets) goes through these readers and writers.
//
// Readers take bytes that someone else owns and keep nothing; every number in them is
// untrusted, positions are summed in 64 bits, and a reader gives nothing when a field it needs
// lies outside the bytes. Writers write into a span the caller owns and has sized.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "sfnt/big_endian.h"

namespace vlet::sfnt {

// A table tag or a four-letter version: its letters read as a big-endian number, as a font
// stores it ('name' is 0x6E616D65).
consteval std::uint32_t sfntTag(const char (&letters)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(letters[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(letters[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(letters[2])) << 8 |
         static_cast<unsigned char>(letters[3]);
}

// The sfntVersion that opens a font, and the tag that opens a collection.
inline constexpr std::uint32_t kTrueTypeVersion = 0x00010000;            // TrueType outlines
inline constexpr std::uint32_t kOldTrueTypeVersion = 0x00020000;         // taken for TrueType too
inline constexpr std::uint32_t kAppleTrueTypeVersion = sfntTag("true");  // Apple's TrueType
inline constexpr std::uint32_t kCffVersion = sfntTag("OTTO");            // CFF or CFF2 outlines
inline constexpr std::uint32_t kCollectionTag = sfntTag("ttcf");

// The offset table: sfntVersion (32 bits), numTables, searchRange, entrySelector, rangeShift
// (16 bits each), then numTables table records: tag, checksum, offset from the start of the
// file, length (32 bits each).
inline constexpr std::size_t kOffsetTableSize = 12;
inline constexpr std::size_t kTableCountAt = 4;
inline constexpr std::size_t kSearchRangeAt = 6;
inline constexpr std::size_t kEntrySelectorAt = 8;
inline constexpr std::size_t kRangeShiftAt = 10;
inline constexpr std::size_t kTableRecordSize = 16;
// searchRange, a 16-bit number of bytes, can describe no longer directory.
inline constexpr std::size_t kMostTableRecords = 0xFFFF / kTableRecordSize;

// The collection header: 'ttcf', its version (32 bits), numFonts (32 bits), then numFonts
// 32-bit offsets of the faces' offset tables from the start of the file. Version 2 adds a
// signature's tag, length and offset after them.
inline constexpr std::size_t kCollectionVersionAt = 4;
inline constexpr std::size_t kCollectionFaceCountAt = 8;
inline constexpr std::size_t kCollectionOffsetTablesAt = 12;
inline constexpr std::size_t kCollectionOffsetSize = 4;
inline constexpr std::size_t kCollectionSignatureFieldsSize = 12;
inline constexpr std::uint32_t kCollectionVersion1 = 0x00010000;

// head.checkSumAdjustment, and what the whole font sums to with it in place.
inline constexpr std::uint32_t kHeadTag = sfntTag("head");
inline constexpr std::size_t kCheckSumAdjustmentAt = 8;
inline constexpr std::uint32_t kWholeFontSum = 0xB1B0AFBA;

struct OffsetTable {
  std::uint32_t sfntVersion = 0;
  std::uint16_t tableCount = 0;
  bool operator==(const OffsetTable&) const = default;
};

struct TableRecord {
  std::uint32_t tag = 0;
  std::uint32_t checksum = 0;
  std::uint32_t offset = 0;  // from the start of the file
  std::uint32_t length = 0;
  bool operator==(const TableRecord&) const = default;
};

// The binary search fields of an offset table with tableCount records: searchRange, 16 times
// the largest power of two not above the count; entrySelector, that power's exponent;
// rangeShift, 16 times the records past it. tableCount must be at least 1.
struct SearchFields {
  std::uint16_t searchRange = 0;
  std::uint16_t entrySelector = 0;
  std::uint16_t rangeShift = 0;
  bool operator==(const SearchFields&) const = default;
};
[[nodiscard]] SearchFields searchFieldsFor(std::uint16_t tableCount);

// --- Readers -------------------------------------------------------------------------------

// The sfntVersion of the offset table at `at`; nothing when its 4 bytes lie outside font.
[[nodiscard]] std::optional<std::uint32_t> readSfntVersion(Bytes font, std::uint64_t at);

// The offset table at `at`; nothing when any of its 12 bytes lies outside font. Its search
// fields are not read: no reader of ours trusts them.
[[nodiscard]] std::optional<OffsetTable> readOffsetTable(Bytes font, std::uint64_t at);

// Where record `index` of the offset table at offsetTable starts.
[[nodiscard]] constexpr std::uint64_t tableRecordAt(std::uint64_t offsetTable,
                                                    std::uint64_t index) {
  return offsetTable + kOffsetTableSize + index * kTableRecordSize;
}

// How many of count records after the offset table at offsetTable lie wholly inside font;
// 0 when the offset table itself does not.
[[nodiscard]] std::uint64_t recordsInside(Bytes font, std::uint64_t offsetTable,
                                          std::uint64_t count);

// Record `index` of the offset table at offsetTable, as the file holds it: nothing when any of
// its 16 bytes lies outside font. Whether its table lies inside the file is not checked.
[[nodiscard]] std::optional<TableRecord> readTableRecord(Bytes font, std::uint64_t offsetTable,
                                                         std::uint64_t index);

// Whether font begins as a collection does, with the tag 'ttcf'.
[[nodiscard]] bool isCollection(Bytes font);

// The face count (numFonts) of a collection's header; nothing when it lies outside the bytes.
// Does not check the tag.
[[nodiscard]] std::optional<std::uint32_t> collectionFaceCount(Bytes collection);

// Whether the header of collection claims at least one face, and no more than the file has
// room for: each face takes at least its 4-byte offset in the header and an offset table of 12
// bytes with one 16-byte table record. FreeType opens no face of a collection that claims
// more; the DirectWrite side refuses such a file too, so that both see the same faces.
[[nodiscard]] bool collectionHeaderFits(Bytes collection);

// Where the header of a collection puts the offset table of face index; nothing when the
// header does not reach that far. Neither the tag nor the face count is checked.
[[nodiscard]] std::optional<std::uint32_t> offsetTableOf(Bytes collection, std::uint32_t index);

// The sum of the big-endian 32-bit words of bytes, the last word completed with zeros: a
// table's checksum over its padded bytes (which wraps around, as the format wants).
[[nodiscard]] std::uint32_t tableChecksum(Bytes bytes);

// A table's length padded to whole 4-byte words, where the next table starts.
[[nodiscard]] constexpr std::uint64_t paddedLength(std::uint64_t length) {
  return (length + 3) & ~std::uint64_t{3};
}

// --- Writers -------------------------------------------------------------------------------

// The offset table with its search fields for table.tableCount (at least 1) records, in the
// first 12 bytes of out, which must hold them.
void writeOffsetTable(std::span<std::uint8_t> out, const OffsetTable& table);

// The record in the first 16 bytes of out, which must hold them.
void writeTableRecord(std::span<std::uint8_t> out, const TableRecord& record);

// A collection header of version 1.0 for offsetTables.size() faces, in the first
// 12 + 4 * offsetTables.size() bytes of out, which must hold them.
void writeCollectionHeader(std::span<std::uint8_t> out,
                           std::span<const std::uint32_t> offsetTables);

// The size of a collection header of version 1.0 for faceCount faces.
[[nodiscard]] constexpr std::uint64_t collectionHeaderSize(std::uint64_t faceCount) {
  return kCollectionOffsetTablesAt + faceCount * kCollectionOffsetSize;
}

}  // namespace vlet::sfnt
