// Every offset, length and count read from the collection is untrusted: sums are made in 64
// bits so that none wraps around, and every table is checked to lie inside the file, apart from
// the face's other tables, before a byte of it is copied.
#include "fontset/collection_member.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

#include "fontset/collection_header.h"

namespace vlet::fontset {
namespace {

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::uint32_t kAppleTrueTypeVersion = 0x74727565;  // 'true'
constexpr std::uint32_t kCffVersion = 0x4F54544F;            // 'OTTO'
constexpr std::uint32_t kHeadTag = 0x68656164;               // 'head'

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

bool liesInside(Bytes font, std::uint64_t offset, std::uint64_t length) {
  return offset <= font.size() && length <= font.size() - offset;
}

std::uint64_t paddedLength(std::uint32_t length) { return (std::uint64_t{length} + 3) & ~3ull; }

// A tag as it reads, with anything but printable ASCII shown as '?', so that an error stays one
// line whatever the file holds.
std::string tagText(std::uint32_t tag) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<char>(tag >> shift);
    text += (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  return text;
}

std::string quoted(std::uint32_t tag) { return "'" + tagText(tag) + "'"; }

// The sum of the big-endian 32-bit words of `length` bytes from `at`, a multiple of four.
std::uint32_t wordSum(const std::string& font, std::uint64_t at, std::uint64_t length) {
  std::uint32_t sum = 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(font.data()) + at;
  for (std::uint64_t i = 0; i < length; i += 4) {
    sum += static_cast<std::uint32_t>(bytes[i]) << 24 |
           static_cast<std::uint32_t>(bytes[i + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3];
  }
  return sum;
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

// The face's table records sorted by tag, each checked to lie inside the file.
Result<std::vector<TableRecord>> readTableRecords(Bytes collection, std::uint32_t offsetTable) {
  const std::optional<std::uint16_t> count = readU16(collection, std::uint64_t{offsetTable} + 4);
  const std::uint64_t first = std::uint64_t{offsetTable} + kOffsetTableSize;
  if (!count || !liesInside(collection, first, *count * kTableRecordSize))
    return fail("the table directory lies past the end of the file");
  if (*count == 0) return fail("the face has no tables");
  // searchRange, a 16-bit number of bytes, cannot describe a longer directory.
  if (*count > kMostTables) return fail("the face lists more tables than a font file can hold");

  std::vector<TableRecord> records;
  records.reserve(*count);
  for (std::uint64_t at = first; at < first + *count * kTableRecordSize; at += kTableRecordSize) {
    // Inside the directory, checked above.
    TableRecord record{readU32(collection, at).value_or(0), readU32(collection, at + 8).value_or(0),
                       readU32(collection, at + 12).value_or(0)};
    if (!liesInside(collection, record.offset, record.length))
      return fail("table " + quoted(record.tag) + " lies past the end of the file");
    records.push_back(record);
  }
  std::ranges::sort(records, {}, &TableRecord::tag);
  auto twice = std::ranges::adjacent_find(records, {}, &TableRecord::tag);
  if (twice != records.end()) return fail("table " + quoted(twice->tag) + " is listed twice");
  return records;
}

// Tables of one face that share bytes would be written twice as separate tables, and a face
// whose tables overlap is damaged anyway. Empty tables take no room and overlap nothing.
Result<void> checkApart(std::vector<TableRecord> records) {
  std::erase_if(records, [](const TableRecord& record) { return record.length == 0; });
  std::ranges::sort(records, [](const TableRecord& a, const TableRecord& b) {
    return std::tie(a.offset, a.tag) < std::tie(b.offset, b.tag);
  });
  for (std::size_t i = 1; i < records.size(); ++i) {
    const TableRecord& before = records[i - 1];
    if (std::uint64_t{before.offset} + before.length > records[i].offset) {
      return fail("tables " + quoted(before.tag) + " and " + quoted(records[i].tag) + " overlap");
    }
  }
  return {};
}

}  // namespace

Result<StandaloneFont> extractCollectionMember(Bytes collection, std::uint32_t index) {
  auto offsetTable = offsetTableOfMember(collection, index);
  if (!offsetTable) return std::unexpected(offsetTable.error());
  auto outlines = outlinesOf(collection, *offsetTable);
  if (!outlines) return std::unexpected(outlines.error());
  auto records = readTableRecords(collection, *offsetTable);
  if (!records) return std::unexpected(records.error());
  if (auto apart = checkApart(*records); !apart) return std::unexpected(apart.error());

  const std::uint64_t count = records->size();
  const std::uint64_t directorySize = kOffsetTableSize + count * kTableRecordSize;
  std::uint64_t size = directorySize;
  for (const TableRecord& record : *records) {
    if (record.tag == kHeadTag && record.length < kLeastHeadSize)
      return fail("table 'head' is too short");
    size += paddedLength(record.length);
  }
  // Table offsets are 32-bit numbers.
  if (size > std::numeric_limits<std::uint32_t>::max())
    return fail("the face is too large for one font file");

  StandaloneFont font;
  font.outlines = *outlines;
  font.bytes.assign(size, '\0');
  std::string& out = font.bytes;

  // The binary search fields: the largest power of two not above the table count, in records.
  const auto tables = static_cast<std::uint16_t>(count);
  const auto searchEntries = static_cast<std::uint16_t>(std::bit_floor(tables));
  const auto entrySelector = static_cast<std::uint16_t>(std::bit_width(tables) - 1);
  putU32(out, 0, readU32(collection, *offsetTable).value_or(0));
  putU16(out, 4, tables);
  putU16(out, 6, static_cast<std::uint16_t>(searchEntries * kTableRecordSize));
  putU16(out, 8, entrySelector);
  putU16(out, 10, static_cast<std::uint16_t>((tables - searchEntries) * kTableRecordSize));

  std::uint64_t at = directorySize;
  std::uint64_t recordAt = kOffsetTableSize;
  std::uint64_t headAt = 0;
  bool hasHead = false;
  for (const TableRecord& record : *records) {
    std::memcpy(out.data() + at, collection.data() + record.offset, record.length);
    if (record.tag == kHeadTag) {
      putU32(out, at + kAdjustmentAt, 0);
      headAt = at;
      hasHead = true;
    }
    putU32(out, recordAt, record.tag);
    // Over the table padded to whole words, head's with its adjustment still zero.
    putU32(out, recordAt + 4, wordSum(out, at, paddedLength(record.length)));
    putU32(out, recordAt + 8, static_cast<std::uint32_t>(at));
    putU32(out, recordAt + 12, record.length);
    at += paddedLength(record.length);
    recordAt += kTableRecordSize;
  }

  if (hasHead) {
    // The whole font's sum is the directory's words and every table's checksum, since each
    // table starts on a word and is padded to whole words.
    std::uint32_t sum = wordSum(out, 0, directorySize);
    for (std::uint64_t record = kOffsetTableSize; record < directorySize;
         record += kTableRecordSize) {
      sum += readU32({reinterpret_cast<const std::uint8_t*>(out.data()), out.size()}, record + 4)
                 .value_or(0);
    }
    putU32(out, headAt + kAdjustmentAt, kWholeFontSum - sum);
  }
  return font;
}

}  // namespace vlet::fontset
