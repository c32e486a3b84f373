// Every offset and length in a font is untrusted: sums are made in 64 bits, so none wraps.
#include "fontset/face_directory.h"

#include <algorithm>

#include "fontset/face_metadata.h"
#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

// The fields of 'head' up to glyphDataFormat; a shorter table is refused.
constexpr std::uint32_t kHeadSize = 54;
constexpr std::size_t kUnitsPerEmAt = 18;
constexpr std::uint16_t kMinUnitsPerEm = 16;
constexpr std::uint16_t kMaxUnitsPerEm = 16384;
// 'hhea' up to numberOfHMetrics. FreeType reads these fields from the file without checking
// the table's length, so a shorter table would open only where other bytes happen to follow it.
constexpr std::uint32_t kHheaSize = 36;
// major, minor, hdrSize, offSize (CFF2: topDictLength, two bytes).
constexpr std::uint32_t kCffHeaderSize = 4;

bool isTrueTypeVersion(std::uint32_t version) {
  return version == sfnt::kTrueTypeVersion || version == sfnt::kOldTrueTypeVersion ||
         version == sfnt::kAppleTrueTypeVersion;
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

// A face with 'head' keeps its horizontal metrics in 'hhea', whole, and 'hmtx'.
bool hasMetrics(const FaceDirectory& directory) {
  const TableRecord* hhea = findTable(directory, sfntTag("hhea"));
  return hhea != nullptr && hhea->length >= kHheaSize && hasTable(directory, sfntTag("hmtx"));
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

}  // namespace

std::optional<FaceDirectory> readFaceDirectory(Bytes font, std::uint32_t offsetTable) {
  const std::optional<sfnt::OffsetTable> table = sfnt::readOffsetTable(font, offsetTable);
  if (!table) return std::nullopt;
  const std::uint64_t fitting = sfnt::recordsInside(font, offsetTable, table->tableCount);
  if (table->sfntVersion == sfnt::kCffVersion && fitting < table->tableCount) return std::nullopt;
  FaceDirectory directory;
  directory.sfntVersion = table->sfntVersion;
  const std::uint64_t size = font.size();
  for (std::uint64_t i = 0; i < fitting; ++i) {
    // Inside the file: fitting counts only the records that are.
    TableRecord record = *sfnt::readTableRecord(font, offsetTable, i);
    if (record.offset > size) {
      directory.damaged = true;
      continue;
    }
    if (record.length > size - record.offset) {
      directory.damaged = true;
      if (!isCuttable(record.tag)) continue;
      record.length = static_cast<std::uint32_t>((size - record.offset) & ~std::uint64_t{3});
    }
    directory.tables.push_back(record);
  }
  if (directory.tables.empty()) return std::nullopt;
  return directory;
}

bool faceOpens(Bytes font, std::uint32_t offsetTable) {
  const std::optional<FaceDirectory> directory = readFaceDirectory(font, offsetTable);
  if (!directory) return false;
  if (directory->sfntVersion == sfnt::kCffVersion) return cffFaceOpens(font, *directory);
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
  std::vector<std::uint8_t> copy(font.begin(), font.end());
  const std::span<std::uint8_t> header = std::span(copy).subspan(offsetTable);
  const std::uint32_t version =
      isTrueTypeVersion(directory.sfntVersion) ? sfnt::kTrueTypeVersion : directory.sfntVersion;
  sfnt::writeOffsetTable(header, {version, static_cast<std::uint16_t>(directory.tables.size())});
  for (std::size_t i = 0; i < directory.tables.size(); ++i)
    sfnt::writeTableRecord(header.subspan(sfnt::tableRecordAt(0, i)), directory.tables[i]);
  return copy;
}

}  // namespace vlet::fontset
