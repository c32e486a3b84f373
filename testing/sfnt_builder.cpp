// A font is laid out where it will lie in its file, so that a collection's fonts carry offsets
// from the collection's start without being moved afterwards.
#include "testing/sfnt_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>

namespace vlet::testkit {
namespace {

std::uint32_t offsetIn(std::uint64_t position) { return static_cast<std::uint32_t>(position); }

// A tag's four letters, for a failure's text.
std::string letters(std::uint32_t tag) {
  return {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16), static_cast<char>(tag >> 8),
          static_cast<char>(tag)};
}

// A table's checksum as its record holds it: head's counts its checkSumAdjustment as 0.
std::uint32_t checksumOf(const SfntTable& table) {
  const sfnt::Bytes bytes = sfnt::bytesOf(table.bytes);
  const std::uint32_t sum = sfnt::tableChecksum(bytes);
  if (table.tag != sfnt::kHeadTag) return sum;
  return sum - sfnt::readU32(bytes, sfnt::kCheckSumAdjustmentAt).value_or(0);
}

// The font as it lies starting at `start` of its file.
std::string layOut(const SfntFont& font, const SfntLayout& layout, std::uint64_t start) {
  const auto count = static_cast<std::uint16_t>(font.tables.size());
  std::string bytes(sfnt::tableRecordAt(0, count), '\0');
  std::vector<sfnt::TableRecord> records;
  for (const SfntTable& table : font.tables) {
    bytes.resize(sfnt::paddedLength(bytes.size() + layout.gapBeforeEachTable), '\0');
    records.push_back({table.tag, checksumOf(table), offsetIn(start + bytes.size()),
                       offsetIn(table.bytes.size())});
    bytes += table.bytes;
  }
  bytes.resize(sfnt::paddedLength(bytes.size()), '\0');
  std::ranges::stable_sort(records, {}, &sfnt::TableRecord::tag);
  const std::span<std::uint8_t> out = sfnt::writableBytesOf(bytes);
  sfnt::writeOffsetTable(out, {font.sfntVersion, count});
  for (std::uint16_t i = 0; i < count; ++i)
    sfnt::writeTableRecord(out.subspan(sfnt::tableRecordAt(0, i)), records[i]);
  return bytes;
}

// The `size` bytes of font at `at`; nothing, and a test failure, when they do not lie in it.
std::optional<std::span<std::uint8_t>> field(std::string& font, std::uint64_t at,
                                             std::size_t size) {
  if (at > font.size() || font.size() - at < size) {
    ADD_FAILURE() << "no " << size << "-byte field at " << at << " in a font of " << font.size()
                  << " bytes";
    return std::nullopt;
  }
  return sfnt::writableBytesOf(font).subspan(at, size);
}

// Which of the records of the offset table at offsetTable is the first of tag; nothing, and a
// test failure, when none is.
std::optional<std::uint16_t> recordIndexOf(sfnt::Bytes font, std::uint32_t offsetTable,
                                           std::uint32_t tag) {
  const std::vector<sfnt::TableRecord> records = tableRecordsOf(font, offsetTable);
  const auto found = std::ranges::find(records, tag, &sfnt::TableRecord::tag);
  if (found != records.end()) return static_cast<std::uint16_t>(found - records.begin());
  ADD_FAILURE() << "no record of '" << letters(tag) << "' in the offset table at " << offsetTable;
  return std::nullopt;
}

}  // namespace

std::string buildFont(const SfntFont& font, const SfntLayout& layout) {
  return layOut(font, layout, 0);
}

std::string buildCollection(const std::vector<SfntFont>& fonts) {
  const std::uint64_t headerSize = sfnt::collectionHeaderSize(fonts.size());
  std::vector<std::uint32_t> offsetTables;
  std::string faces;
  for (const SfntFont& font : fonts) {
    offsetTables.push_back(offsetIn(headerSize + faces.size()));
    faces += layOut(font, {}, headerSize + faces.size());
  }
  std::string header(headerSize, '\0');
  sfnt::writeCollectionHeader(sfnt::writableBytesOf(header), offsetTables);
  return header + faces;
}

std::uint32_t faceOffsetTable(sfnt::Bytes font, std::uint32_t face) {
  if (!sfnt::isCollection(font)) return 0;
  return sfnt::offsetTableOf(font, face).value_or(0);
}

std::vector<std::uint32_t> faceOffsetTables(sfnt::Bytes font) {
  if (!sfnt::isCollection(font)) return {0};
  std::vector<std::uint32_t> tables;
  for (std::uint32_t face = 0; face < sfnt::collectionFaceCount(font).value_or(0); ++face)
    tables.push_back(faceOffsetTable(font, face));
  return tables;
}

std::vector<sfnt::TableRecord> tableRecordsOf(sfnt::Bytes font, std::uint32_t offsetTable) {
  const std::optional<sfnt::OffsetTable> table = sfnt::readOffsetTable(font, offsetTable);
  const std::uint64_t count = table ? sfnt::recordsInside(font, offsetTable, table->tableCount) : 0;
  std::vector<sfnt::TableRecord> records;
  for (std::uint64_t i = 0; i < count; ++i)
    records.push_back(*sfnt::readTableRecord(font, offsetTable, i));
  return records;
}

sfnt::TableRecord tableRecordOf(sfnt::Bytes font, std::uint32_t offsetTable, std::uint32_t tag) {
  const std::optional<std::uint16_t> index = recordIndexOf(font, offsetTable, tag);
  return index ? *sfnt::readTableRecord(font, offsetTable, *index) : sfnt::TableRecord{};
}

SfntFont fontOf(sfnt::Bytes font, std::uint32_t offsetTable) {
  SfntFont copy{sfnt::readSfntVersion(font, offsetTable).value_or(0), {}};
  std::vector<sfnt::TableRecord> records = tableRecordsOf(font, offsetTable);
  std::ranges::stable_sort(records, {}, &sfnt::TableRecord::offset);
  for (const sfnt::TableRecord& record : records) {
    if (record.offset > font.size() || font.size() - record.offset < record.length) {
      ADD_FAILURE() << "table '" << letters(record.tag) << "' runs past the end";
      continue;
    }
    const sfnt::Bytes table = font.subspan(record.offset, record.length);
    copy.tables.push_back({record.tag, std::string(table.begin(), table.end())});
  }
  return copy;
}

void changeRecordAt(std::string& font, std::uint32_t offsetTable, std::uint16_t index,
                    const RecordChange& change) {
  const auto out = field(font, sfnt::tableRecordAt(offsetTable, index), sfnt::kTableRecordSize);
  if (!out) return;
  sfnt::TableRecord record = *sfnt::readTableRecord(sfnt::bytesOf(font), offsetTable, index);
  change(record);
  sfnt::writeTableRecord(*out, record);
}

void changeRecordOf(std::string& font, std::uint32_t offsetTable, std::uint32_t tag,
                    const RecordChange& change) {
  if (const auto index = recordIndexOf(sfnt::bytesOf(font), offsetTable, tag))
    changeRecordAt(font, offsetTable, *index, change);
}

void setSfntVersion(std::string& font, std::uint32_t offsetTable, std::uint32_t version) {
  if (const auto out = field(font, offsetTable, 4)) sfnt::writeU32(*out, version);
}

void setTableCount(std::string& font, std::uint32_t offsetTable, std::uint16_t count) {
  if (const auto out = field(font, std::uint64_t{offsetTable} + sfnt::kTableCountAt, 2))
    sfnt::writeU16(*out, count);
}

void setFaceCount(std::string& collection, std::uint32_t count) {
  if (const auto out = field(collection, sfnt::kCollectionFaceCountAt, 4))
    sfnt::writeU32(*out, count);
}

void setFaceOffsetTable(std::string& collection, std::uint32_t face, std::uint32_t offsetTable) {
  const std::uint64_t at =
      sfnt::kCollectionOffsetTablesAt + std::uint64_t{face} * sfnt::kCollectionOffsetSize;
  if (const auto out = field(collection, at, sfnt::kCollectionOffsetSize))
    sfnt::writeU32(*out, offsetTable);
}

}  // namespace vlet::testkit
