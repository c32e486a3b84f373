// Every offset, length and count read from the collection is untrusted: sums are made in 64
// bits so that none wraps around, every table kept lies inside the file, and the tables
// together claim no more bytes than the file holds. The cut copies no table: it describes the
// font as pieces of the collection, with checksums summed from the collection's bytes.
#include "fontset/collection_member.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

using sfnt::TableRecord;

constexpr std::uint32_t kHmtxTag = sfnt::sfntTag("hmtx");
constexpr std::uint32_t kVmtxTag = sfnt::sfntTag("vmtx");
// A head table must hold its checkSumAdjustment.
constexpr std::uint64_t kLeastHeadSize = sfnt::kCheckSumAdjustmentAt + 4;

Result<std::uint32_t> offsetTableOfMember(Bytes collection, std::uint32_t index) {
  if (!sfnt::isCollection(collection)) return fail("not a collection");
  const std::optional<std::uint32_t> count = sfnt::collectionFaceCount(collection);
  if (!count) return fail("the collection's header lies past the end of the file");
  if (index >= *count) {
    return fail("face " + std::to_string(index) + " is not in the collection (" +
                std::to_string(*count) + " faces)");
  }
  const std::optional<std::uint32_t> at = sfnt::offsetTableOf(collection, index);
  if (!at) return fail("the collection's header lies past the end of the file");
  return *at;
}

Result<Outlines> outlinesOf(Bytes collection, std::uint32_t offsetTable) {
  const std::optional<std::uint32_t> version = sfnt::readSfntVersion(collection, offsetTable);
  if (!version) return fail("the table directory lies past the end of the file");
  if (*version == sfnt::kCffVersion) return Outlines::kCff;
  if (*version == sfnt::kTrueTypeVersion || *version == sfnt::kAppleTrueTypeVersion)
    return Outlines::kTrueType;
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
  const std::optional<sfnt::OffsetTable> table = sfnt::readOffsetTable(collection, offsetTable);
  if (!table || sfnt::recordsInside(collection, offsetTable, table->tableCount) < table->tableCount)
    return fail("the table directory lies past the end of the file");
  if (table->tableCount > sfnt::kMostTableRecords)
    return fail("the face lists more tables than a font file can hold");

  std::vector<TableRecord> records;
  records.reserve(table->tableCount);
  for (std::uint64_t i = 0; i < table->tableCount; ++i) {
    // Inside the directory, checked above.
    const TableRecord listed =
        sfnt::readTableRecord(collection, offsetTable, i).value_or(TableRecord{});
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
    if (record.tag == sfnt::kHeadTag && record.length < kLeastHeadSize)
      return fail("table 'head' is too short");
    claimed += record.length;
  }
  if (claimed > fileSize) return fail("the face's tables claim more bytes than the file holds");
  return {};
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
  const std::uint64_t directorySize = sfnt::tableRecordAt(0, count);
  std::uint64_t size = directorySize;
  for (const TableRecord& record : *records) size += sfnt::paddedLength(record.length);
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
  const std::span<std::uint8_t> own = sfnt::writableBytesOf(cut.own);
  sfnt::writeOffsetTable(own, {sfnt::readSfntVersion(collection, *offsetTable).value_or(0),
                               static_cast<std::uint16_t>(count)});

  // The whole font's sum is the directory's words and every table's checksum, since each
  // table starts on a word and is padded to whole words.
  std::uint32_t fontSum = 0;
  std::uint64_t at = directorySize;
  std::uint64_t recordIndex = 0;
  bool hasHead = false;
  for (const TableRecord& record : *records) {
    // Inside the file: keptRecord cut it to the file.
    std::uint32_t checksum = sfnt::tableChecksum(collection.subspan(record.offset, record.length));
    if (record.tag == sfnt::kHeadTag) {
      // Summed with its adjustment as zero, and sent with the one worked out below.
      const std::uint64_t adjustment = std::uint64_t{record.offset} + sfnt::kCheckSumAdjustmentAt;
      checksum -= sfnt::readU32(collection, adjustment).value_or(0);
      hasHead = true;
      cut.pieces.push_back(
          {record.offset, static_cast<std::uint32_t>(sfnt::kCheckSumAdjustmentAt), true});
      cut.pieces.push_back({adjustmentAt, 4, false});
      cut.pieces.push_back({record.offset + kLeastHeadSize,
                            static_cast<std::uint32_t>(record.length - kLeastHeadSize), true});
    } else if (record.length > 0) {
      cut.pieces.push_back({record.offset, record.length, true});
    }
    const auto padding =
        static_cast<std::uint32_t>(sfnt::paddedLength(record.length) - record.length);
    if (padding > 0) cut.pieces.push_back({zerosAt, padding, false});

    sfnt::writeTableRecord(own.subspan(sfnt::tableRecordAt(0, recordIndex)),
                           {record.tag, checksum, static_cast<std::uint32_t>(at), record.length});
    fontSum += checksum;
    at += sfnt::paddedLength(record.length);
    ++recordIndex;
  }
  if (hasHead) {
    fontSum += sfnt::tableChecksum(own.first(directorySize));
    sfnt::writeU32(own.subspan(adjustmentAt), sfnt::kWholeFontSum - fontSum);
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
