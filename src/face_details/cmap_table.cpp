// 'cmap' subtables of formats 4, 12 and 13, as the OpenType 'cmap' chapter lays them out, read
// for coverage only.
#include "face_details/cmap_table.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vlet::details {
namespace {

constexpr std::size_t kEncodingRecordsAt = 4;  // after version, numTables
constexpr std::size_t kEncodingRecordSize = 8;  // platformID, encodingID, offset (32 bits)
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

struct Preference {
  std::uint16_t platform;
  std::uint16_t encoding;
  std::uint16_t format;
};
constexpr std::array<Preference, 10> kPreferred = {{
    {3, 10, 12}, {0, 4, 12}, {0, 6, 13}, {3, 10, 13},
    {3, 1, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}, {0, 0, 4},
    {3, 0, 4},
}};

// The offset of the preferred subtable from the start of cmap.
std::optional<std::size_t> preferredSubtable(Bytes cmap, std::uint16_t& format) {
  auto count = sfnt::readU16(cmap, 2);
  if (!count) return std::nullopt;
  for (const Preference& wanted : kPreferred) {
    for (std::size_t i = 0; i < *count; ++i) {
      std::size_t at = kEncodingRecordsAt + i * kEncodingRecordSize;
      auto offset = sfnt::readU32(cmap, at + 4);
      if (!offset) break;  // the records run past the table
      if (*sfnt::readU16(cmap, at) != wanted.platform ||
          *sfnt::readU16(cmap, at + 2) != wanted.encoding) {
        continue;
      }
      if (sfnt::readU16(cmap, *offset) == wanted.format) {
        format = wanted.format;
        return *offset;
      }
    }
  }
  return std::nullopt;
}

// Adds codes to ranges kept in ascending order.
void addCode(std::vector<CodePointRange>& ranges, std::uint32_t code) {
  if (!ranges.empty() && ranges.back().second + 1 == code) {
    ranges.back().second = code;
    return;
  }
  ranges.emplace_back(code, code);
}

// Format 4: segCountX2 at 6, then endCode[], a pad, startCode[], idDelta[], idRangeOffset[],
// glyphIdArray[]. The subtable's length field is often wrong in real fonts, so the arrays are
// bounded by the end of cmap instead.
std::vector<CodePointRange> format4Coverage(Bytes subtable) {
  std::vector<CodePointRange> ranges;
  auto segCountX2 = sfnt::readU16(subtable, 6);
  if (!segCountX2) return ranges;
  std::size_t segCount = *segCountX2 / 2;
  std::size_t endsAt = 14;
  std::size_t startsAt = endsAt + 2 * segCount + 2;
  std::size_t deltasAt = startsAt + 2 * segCount;
  std::size_t rangeOffsetsAt = deltasAt + 2 * segCount;
  std::uint32_t next = 0;  // every code below has been decided
  for (std::size_t i = 0; i < segCount && next <= 0xFFFF; ++i) {
    auto rangeOffset = sfnt::readU16(subtable, rangeOffsetsAt + 2 * i);
    if (!rangeOffset) break;  // this segment's fields run past the table
    std::uint32_t end = *sfnt::readU16(subtable, endsAt + 2 * i);
    std::uint32_t start = *sfnt::readU16(subtable, startsAt + 2 * i);
    std::uint16_t delta = *sfnt::readU16(subtable, deltasAt + 2 * i);
    if (end < next) continue;  // decided by an earlier segment
    for (std::uint32_t code = std::max(start, next); code <= end; ++code) {
      std::uint16_t glyph = 0;
      if (*rangeOffset == 0) {
        glyph = static_cast<std::uint16_t>(code + delta);
      } else {
        // idRangeOffset counts from its own place to the glyph ID of the segment's start.
        auto raw = sfnt::readU16(subtable, rangeOffsetsAt + 2 * i + *rangeOffset +
                                               2 * std::size_t{code - start});
        if (raw && *raw != 0) glyph = static_cast<std::uint16_t>(*raw + delta);
      }
      if (glyph != 0) addCode(ranges, code);
    }
    next = end + 1;
  }
  return ranges;
}

// Formats 12 and 13: numGroups at 12, then groups of startCharCode, endCharCode and a glyph ID
// (32 bits each): in format 12 the glyph of startCharCode, counting up, in format 13 the glyph
// of every code of the group.
std::vector<CodePointRange> groupCoverage(Bytes subtable, std::uint16_t format) {
  constexpr std::size_t kGroupsAt = 16;
  constexpr std::size_t kGroupSize = 12;
  std::vector<CodePointRange> mapped;
  auto groupCount = sfnt::readU32(subtable, 12);
  if (!groupCount) return mapped;
  std::size_t fitting = (subtable.size() - std::min(subtable.size(), kGroupsAt)) / kGroupSize;
  std::size_t count = std::min<std::size_t>(*groupCount, fitting);
  mapped.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = kGroupsAt + i * kGroupSize;
    std::uint32_t start = *sfnt::readU32(subtable, at);
    std::uint32_t end = std::min(*sfnt::readU32(subtable, at + 4), kLastCodePoint);
    std::uint32_t glyph = *sfnt::readU32(subtable, at + 8);
    if (start > end) continue;
    if (format == 13) {
      if (glyph != 0) mapped.emplace_back(start, end);
      continue;
    }
    // Glyph IDs count up modulo 2^32; at most one code of the group lands on glyph 0.
    std::uint64_t zeroAt = std::uint64_t{start} + (std::uint32_t{0} - glyph);
    if (zeroAt < start || zeroAt > end) {
      mapped.emplace_back(start, end);
      continue;
    }
    auto zero = static_cast<std::uint32_t>(zeroAt);
    if (zero > start) mapped.emplace_back(start, zero - 1);
    if (zero < end) mapped.emplace_back(zero + 1, end);
  }
  std::ranges::sort(mapped);
  std::vector<CodePointRange> ranges;
  for (const CodePointRange& range : mapped) {
    if (!ranges.empty() && range.first <= std::uint64_t{ranges.back().second} + 1) {
      ranges.back().second = std::max(ranges.back().second, range.second);
      continue;
    }
    ranges.push_back(range);
  }
  return ranges;
}

}  // namespace

std::vector<CodePointRange> unicodeCoverage(Bytes cmap) {
  std::uint16_t format = 0;
  auto at = preferredSubtable(cmap, format);
  if (!at) return {};
  Bytes subtable = cmap.subspan(*at);
  if (format == 4) return format4Coverage(subtable);
  return groupCoverage(subtable, format);
}

}  // namespace vlet::details
