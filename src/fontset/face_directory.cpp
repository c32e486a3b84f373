// Every offset and length in a font is untrusted: sums are made in 64 bits, so none wraps.
#include "fontset/face_directory.h"

#include <algorithm>

#include "fontset/face_metadata.h"
#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

// sfntVersion, numTables, searchRange, entrySelector, rangeShift.
constexpr std::uint64_t kOffsetTableSize = 12;
constexpr std::size_t kTableCountAt = 4;
// tag, checksum, offset, length.
constexpr std::uint64_t kTableRecordSize = 16;
// The fields of 'head' up to glyphDataFormat; a shorter table is refused.
constexpr std::uint32_t kHeadSize = 54;
constexpr std::size_t kUnitsPerEmAt = 18;
constexpr std::uint16_t kMinUnitsPerEm = 16;
constexpr std::uint16_t kMaxUnitsPerEm = 16384;
// major, minor, hdrSize, offSize (CFF2: topDictLength, two bytes).
constexpr std::uint32_t kCffHeaderSize = 4;

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::uint32_t kOldTrueTypeVersion = 0x00020000;

bool isTrueTypeVersion(std::uint32_t version) {
  return version == kTrueTypeVersion || version == kOldTrueTypeVersion ||
         version == sfntTag("true");
}

// Metrics tables hold one entry per glyph; a cut one still serves the glyphs it reaches.
bool isCuttable(std::uint32_t tag) { return tag == sfntTag("hmtx") || tag == sfntTag("vmtx"); }

// The first table of that tag with any bytes: an empty table counts as missing, as it does
// on Windows.
const TableRecord* findTable(const FaceDirectory& directory, std::uint32_t tag) {
  const auto found = std::ranges::find_if(directory.tables, [tag](const TableRecord& table) {
    return table.tag == tag && table.length != 0;
  });
  return found == directory.tables.end() ? nullptr : &*found;
}

bool hasTable(const FaceDirectory& directory, std::uint32_t tag) {
  return findTable(directory, tag) != nullptr;
}

// unitsPerEm in the range the OpenType font file format allows.
bool unitsPerEmFit(Bytes font, const TableRecord& head) {
  const std::uint16_t unitsPerEm =
      sfnt::readU16(font, std::uint64_t{head.offset} + kUnitsPerEmAt).value_or(0);
  return unitsPerEm >= kMinUnitsPerEm && unitsPerEm <= kMaxUnitsPerEm;
}

// The CFF header's major version, and the size of its offsets (1 to 4 bytes).
bool cffHeaderFits(Bytes font, const TableRecord& cff, std::uint8_t majorVersion) {
  const std::uint64_t at = cff.offset;
  if (cff.length < kCffHeaderSize || at + kCffHeaderSize > font.size()) return false;
  const std::uint8_t major = font[at];
  const std::uint8_t headerSize = font[at + 2];
  const std::uint8_t offsetSize = font[at + 3];
  return major == majorVersion && headerSize >= kCffHeaderSize &&
         (majorVersion == 2 || (offsetSize >= 1 && offsetSize <= 4));
}

// A face with 'head' keeps its horizontal metrics in 'hhea' and 'hmtx'.
bool hasMetrics(const FaceDirectory& directory) {
  return hasTable(directory, sfntTag("hhea")) && hasTable(directory, sfntTag("hmtx"));
}

// A CFF face: without 'head' a bare CFF font in an sfnt wrapper, which needs only its
// character map beside its outlines.
bool cffFaceOpens(Bytes font, const FaceDirectory& directory) {
  const TableRecord* head = findTable(directory, sfntTag("head"));
  if (head == nullptr) {
    if (!hasTable(directory, sfntTag("cmap"))) return false;
  } else if (std::uint64_t{head->offset} + kHeadSize > font.size() || !unitsPerEmFit(font, *head) ||
             !hasMetrics(directory)) {
    return false;
  }
  if (const TableRecord* cff2 = findTable(directory, sfntTag("CFF2"))) {
    return cffHeaderFits(font, *cff2, 2);
  }
  const TableRecord* cff = findTable(directory, sfntTag("CFF "));
  return cff != nullptr && cffHeaderFits(font, *cff, 1);
}

bool trueTypeFaceOpens(Bytes font, const FaceDirectory& directory) {
  const TableRecord* head = findTable(directory, sfntTag("head"));
  if (head == nullptr || head->length < kHeadSize || !unitsPerEmFit(font, *head)) return false;
  // FreeType wants the glyph locations even of a face without glyphs.
  if (!hasTable(directory, sfntTag("loca"))) return false;
  // A face tagged 'true' without horizontal metrics is taken for a Mac bitmap font.
  if (directory.sfntVersion == sfntTag("true") && !hasTable(directory, sfntTag("hhea"))) {
    return true;
  }
  return hasMetrics(directory);
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  putU16(out, static_cast<std::uint16_t>(value >> 16));
  putU16(out, static_cast<std::uint16_t>(value));
}

}  // namespace

std::optional<FaceDirectory> readFaceDirectory(Bytes font, std::uint32_t offsetTable) {
  const std::optional<std::uint32_t> version = sfnt::readU32(font, offsetTable);
  const std::optional<std::uint16_t> count =
      sfnt::readU16(font, std::uint64_t{offsetTable} + kTableCountAt);
  if (!version || !count || std::uint64_t{offsetTable} + kOffsetTableSize > font.size()) {
    return std::nullopt;
  }
  const std::uint64_t records = std::uint64_t{offsetTable} + kOffsetTableSize;
  const std::uint64_t fitting = (font.size() - records) / kTableRecordSize;
  if (*version == sfntTag("OTTO") && fitting < *count) return std::nullopt;
  FaceDirectory directory;
  directory.sfntVersion = *version;
  const std::uint64_t size = font.size();
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(*count, fitting); ++i) {
    const std::uint64_t at = records + i * kTableRecordSize;
    TableRecord table{*sfnt::readU32(font, at), *sfnt::readU32(font, at + 4),
                      *sfnt::readU32(font, at + 8), *sfnt::readU32(font, at + 12)};
    if (table.offset > size) {
      directory.damaged = true;
      continue;
    }
    if (table.length > size - table.offset) {
      directory.damaged = true;
      if (!isCuttable(table.tag)) continue;
      table.length = static_cast<std::uint32_t>((size - table.offset) & ~std::uint64_t{3});
    }
    directory.tables.push_back(table);
  }
  if (directory.tables.empty()) return std::nullopt;
  return directory;
}

bool faceOpens(Bytes font, std::uint32_t offsetTable) {
  const std::optional<FaceDirectory> directory = readFaceDirectory(font, offsetTable);
  if (!directory) return false;
  if (directory->sfntVersion == sfntTag("OTTO")) return cffFaceOpens(font, *directory);
  return isTrueTypeVersion(directory->sfntVersion) && trueTypeFaceOpens(font, *directory);
}

std::optional<std::uint32_t> offsetTableOfFace(Bytes font, std::int32_t index) {
  if (index < 0) return std::nullopt;
  if (!sfnt::isCollection(font)) {
    if (index != 0) return std::nullopt;
    return 0;
  }
  return sfnt::offsetTableOf(font, static_cast<std::uint32_t>(index));
}

std::vector<std::uint8_t> repairedFont(Bytes font, std::uint32_t offsetTable,
                                       const FaceDirectory& directory) {
  const auto count = static_cast<std::uint16_t>(directory.tables.size());
  std::uint16_t entrySelector = 0;
  while ((2u << entrySelector) <= count) ++entrySelector;
  const auto searchRange = static_cast<std::uint16_t>(16u << entrySelector);
  std::vector<std::uint8_t> header;
  putU32(header,
         isTrueTypeVersion(directory.sfntVersion) ? kTrueTypeVersion : directory.sfntVersion);
  putU16(header, count);
  putU16(header, searchRange);
  putU16(header, entrySelector);
  putU16(header, static_cast<std::uint16_t>(count * 16u - searchRange));
  for (const TableRecord& table : directory.tables) {
    putU32(header, table.tag);
    putU32(header, table.checksum);
    putU32(header, table.offset);
    putU32(header, table.length);
  }
  std::vector<std::uint8_t> copy(font.begin(), font.end());
  std::ranges::copy(header, copy.begin() + offsetTable);
  return copy;
}

}  // namespace vlet::fontset
