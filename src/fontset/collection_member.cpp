// Every offset, length and count read from the collection is untrusted: sums are made in 64
// bits so that none wraps around, every table kept lies inside the file, and the tables
// together claim no more bytes than the file holds. The cut copies no table: it describes the
// font as pieces of the collection, with checksums summed from the collection's bytes.
#include "fontset/collection_member.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include "fontset/collection_header.h"
#include "fontset/face_metadata.h"

namespace vlet::fontset {
namespace {

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::uint32_t kAppleTrueTypeVersion = 0x74727565;  // 'true'
constexpr std::uint32_t kCffVersion = 0x4F54544F;            // 'OTTO'
constexpr std::uint32_t kHeadTag = sfntTag("head");
constexpr std::uint32_t kHmtxTag = sfntTag("hmtx");
constexpr std::uint32_t kVmtxTag = sfntTag("vmtx");

// sfntVersion, numTables, searchRange, entrySelector, rangeShift.
constexpr std::uint64_t kOffsetTableSize = 12;
// tag, checksum, offset, length.
constexpr std::uint64_t kTableRecordSize = 16;
constexpr std::uint64_t kMostTables = 0xFFFF / kTableRecordSize;
// head.checkSumAdjustment, and the number the whole font must sum to with it in place.
constexpr std::uint64_t kAdjustmentAt = 8;
constexpr std::uint64_t kLeastHeadSize = kAdjustmentAt + 4;
constexpr std::uint32_t kWholeFontSum = 0xB1B0AFBA;

struct TableRecord {
  std::uint32_t tag = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

std::uint64_t paddedLength(std::uint32_t length) { return (std::uint64_t{length} + 3) & ~3ull; }

// The sum of the big-endian 32-bit words of `length` bytes from `at`, the last word completed
// with zeros: a table's checksum over its padded bytes.
std::uint32_t wordSum(Bytes bytes, std::uint64_t at, std::uint64_t length) {
  std::uint32_t sum = 0;
  const std::uint8_t* data = bytes.data() + at;
  const std::uint64_t whole = length & ~3ull;
  for (std::uint64_t i = 0; i < whole; i += 4) {
    sum += static_cast<std::uint32_t>(data[i]) << 24 |
           static_cast<std::uint32_t>(data[i + 1]) << 16 |
           static_cast<std::uint32_t>(data[i + 2]) << 8 | data[i + 3];
  }
  std::uint32_t last = 0;
  for (std::uint64_t i = whole; i < length; ++i)
    last |= std::uint32_t{data[i]} << (24 - 8 * (i - whole));
  return sum + last;
}

void putU16(std::string& out, std::uint64_t at, std::uint16_t value) {
  out[at] = static_cast<char>(value >> 8);
  out[at + 1] = static_cast<char>(value);
}

void putU32(std::string& out, std::uint64_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

Result<std::uint32_t> offsetTableOfMember(Bytes collection, std::uint32_t index) {
  if (!isCollection(collection)) return fail("not a collection");
  const std::optional<std::uint32_t> count = readU32(collection, kCollectionFaceCountAt);
  if (!count) return fail("the collection's header lies past the end of the file");
  if (index >= *count) {
    return fail("face " + std::to_string(index) + " is not in the collection (" +
                std::to_string(*count) + " faces)");
  }
  const std::optional<std::uint32_t> at = offsetTableOf(collection, index);
  if (!at) return fail("the collection's header lies past the end of the file");
  return *at;
}

Result<Outlines> outlinesOf(Bytes collection, std::uint32_t offsetTable) {
  const std::optional<std::uint32_t> version = readU32(collection, offsetTable);
  if (!version) return fail("the table directory lies past the end of the file");
  if (*version == kCffVersion) return Outlines::kCff;
  if (*version == kTrueTypeVersion || *version == kAppleTrueTypeVersion) return Outlines::kTrueType;
  return fail("the face is not a TrueType or CFF font");
}

// The record as FreeType keeps it when it opens a face: nothing for a table that starts past the
// end of the file or runs past it, but for the metrics tables, which it cuts to the whole words
// left in the file.
std::optional<TableRecord> keptRecord(TableRecord record, std::uint64_t fileSize) {
  if (record.offset > fileSize) return std::nullopt;
  const std::uint64_t left = fileSize - record.offset;
  if (record.length <= left) return record;
  if (record.tag != kHmtxTag && record.tag != kVmtxTag) return std::nullopt;
  record.length = static_cast<std::uint32_t>(left & ~3ull);
  return record;
}

// The face's table records that FreeType keeps, sorted by tag.
Result<std::vector<TableRecord>> readTableRecords(Bytes collection, std::uint32_t offsetTable) {
  const std::optional<std::uint16_t> count = readU16(collection, std::uint64_t{offsetTable} + 4);
  const std::uint64_t first = std::uint64_t{offsetTable} + kOffsetTableSize;
  if (!count || first > collection.size() || *count * kTableRecordSize > collection.size() - first)
    return fail("the table directory lies past the end of the file");
  // searchRange, a 16-bit number of bytes, cannot describe a longer directory.
  if (*count > kMostTables) return fail("the face lists more tables than a font file can hold");

  std::vector<TableRecord> records;
  records.reserve(*count);
  for (std::uint64_t at = first; at < first + *count * kTableRecordSize; at += kTableRecordSize) {
    // Inside the directory, checked above.
    const TableRecord listed{readU32(collection, at).value_or(0),
                             readU32(collection, at + 8).value_or(0),
                             readU32(collection, at + 12).value_or(0)};
    const std::optional<TableRecord> kept = keptRecord(listed, collection.size());
    if (!kept) continue;
    const bool seen = std::ranges::find(records, kept->tag, &TableRecord::tag) != records.end();
    if (!seen) records.push_back(*kept);
  }
  if (records.empty()) return fail("the face has no tables");
  std::ranges::sort(records, {}, &TableRecord::tag);
  return records;
}

// Tables may share bytes, so each table's bytes are summed on their own; their lengths together
// bound that work and the font's size by the file's.
Result<void> checkClaims(const std::vector<TableRecord>& records, std::uint64_t fileSize) {
  std::uint64_t claimed = 0;
  for (const TableRecord& record : records) {
    if (record.tag == kHeadTag && record.length < kLeastHeadSize)
      return fail("table 'head' is too short");
    claimed += record.length;
  }
  if (claimed > fileSize) return fail("the face's tables claim more bytes than the file holds");
  return {};
}

// The offset table, with the binary search fields for `count` tables: the largest power of two
// not above the count, in records.
void writeOffsetTable(std::string& own, std::uint32_t version, std::uint64_t count) {
  const auto tables = static_cast<std::uint16_t>(count);
  const auto searchEntries = static_cast<std::uint16_t>(std::bit_floor(tables));
  const auto entrySelector = static_cast<std::uint16_t>(std::bit_width(tables) - 1);
  putU32(own, 0, version);
  putU16(own, 4, tables);
  putU16(own, 6, static_cast<std::uint16_t>(searchEntries * kTableRecordSize));
  putU16(own, 8, entrySelector);
  putU16(own, 10, static_cast<std::uint16_t>((tables - searchEntries) * kTableRecordSize));
}

}  // namespace

Result<MemberCut> cutCollectionMember(Bytes collection, std::uint32_t index) {
  auto offsetTable = offsetTableOfMember(collection, index);
  if (!offsetTable) return propagate(offsetTable);
  auto outlines = outlinesOf(collection, *offsetTable);
  if (!outlines) return propagate(outlines);
  auto records = readTableRecords(collection, *offsetTable);
  if (!records) return propagate(records);
  if (auto claims = checkClaims(*records, collection.size()); !claims) return propagate(claims);

  const std::uint64_t count = records->size();
  const std::uint64_t directorySize = kOffsetTableSize + count * kTableRecordSize;
  std::uint64_t size = directorySize;
  for (const TableRecord& record : *records) size += paddedLength(record.length);
  // Table offsets are 32-bit numbers.
  if (size > std::numeric_limits<std::uint32_t>::max())
    return fail("the face is too large for one font file");

  // The own bytes: the directory, then head's adjustment, then three zeros for padding.
  const std::uint64_t adjustmentAt = directorySize;
  const std::uint64_t zerosAt = adjustmentAt + 4;
  MemberCut cut;
  cut.outlines = *outlines;
  cut.size = size;
  cut.own.assign(zerosAt + 3, '\0');
  cut.pieces.reserve(2 * count + 3);
  cut.pieces.push_back({0, static_cast<std::uint32_t>(directorySize), false});
  writeOffsetTable(cut.own, readU32(collection, *offsetTable).value_or(0), count);

  // The whole font's sum is the directory's words and every table's checksum, since each
  // table starts on a word and is padded to whole words.
  std::uint32_t fontSum = 0;
  std::uint64_t at = directorySize;
  std::uint64_t recordAt = kOffsetTableSize;
  bool hasHead = false;
  for (const TableRecord& record : *records) {
    std::uint32_t checksum = wordSum(collection, record.offset, record.length);
    if (record.tag == kHeadTag) {
      // Summed with its adjustment as zero, and sent with the one worked out below.
      checksum -= readU32(collection, std::uint64_t{record.offset} + kAdjustmentAt).value_or(0);
      hasHead = true;
      cut.pieces.push_back({record.offset, static_cast<std::uint32_t>(kAdjustmentAt), true});
      cut.pieces.push_back({adjustmentAt, 4, false});
      cut.pieces.push_back({record.offset + kLeastHeadSize,
                            static_cast<std::uint32_t>(record.length - kLeastHeadSize), true});
    } else if (record.length > 0) {
      cut.pieces.push_back({record.offset, record.length, true});
    }
    const auto padding = static_cast<std::uint32_t>(paddedLength(record.length) - record.length);
    if (padding > 0) cut.pieces.push_back({zerosAt, padding, false});

    putU32(cut.own, recordAt, record.tag);
    putU32(cut.own, recordAt + 4, checksum);
    putU32(cut.own, recordAt + 8, static_cast<std::uint32_t>(at));
    putU32(cut.own, recordAt + 12, record.length);
    fontSum += checksum;
    at += paddedLength(record.length);
    recordAt += kTableRecordSize;
  }
  if (hasHead) {
    fontSum += wordSum({reinterpret_cast<const std::uint8_t*>(cut.own.data()), directorySize}, 0,
                       directorySize);
    putU32(cut.own, adjustmentAt, kWholeFontSum - fontSum);
  }
  return cut;
}

std::string joinCut(const MemberCut& cut, Bytes collection) {
  std::string bytes;
  bytes.reserve(cut.size);
  for (const CutPiece& piece : cut.pieces) {
    if (piece.fromCollection) {
      bytes.append(reinterpret_cast<const char*>(collection.data()) + piece.offset, piece.length);
    } else {
      bytes.append(cut.own, piece.offset, piece.length);
    }
  }
  return bytes;
}

Result<StandaloneFont> extractCollectionMember(Bytes collection, std::uint32_t index) {
  auto cut = cutCollectionMember(collection, index);
  if (!cut) return propagate(cut);
  return StandaloneFont{joinCut(*cut, collection), cut->outlines};
}

}  // namespace vlet::fontset
