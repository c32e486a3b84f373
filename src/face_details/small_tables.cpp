// The fields of the small tables, at the offsets their OpenType chapters give.
#include "face_details/small_tables.h"

#include "sfnt/layout.h"

namespace vlet::details {
namespace {

using sfnt::sfntTag;

constexpr std::size_t kUnitsPerEmAt = 18;
constexpr std::size_t kGlyphCountAt = 4;
constexpr std::size_t kFixedPitchAt = 12;
constexpr std::size_t kBaseGlyphCountAt = 2;

}  // namespace

std::optional<std::uint16_t> unitsPerEmOf(Bytes head) { return sfnt::readU16(head, kUnitsPerEmAt); }

std::optional<std::uint16_t> glyphCountOf(Bytes maxp) { return sfnt::readU16(maxp, kGlyphCountAt); }

std::optional<bool> isMonospaceOf(Bytes post) {
  // The field takes bytes 12 to 15, so a post table of 15 bytes gives nothing rather than false.
  auto fixedPitch = sfnt::readU32(post, kFixedPitchAt);
  if (!fixedPitch) return std::nullopt;
  return *fixedPitch != 0;
}

ColrVersions colrVersionsOf(Bytes colr) {
  auto version = sfnt::readU16(colr, 0);
  auto baseGlyphs = sfnt::readU16(colr, kBaseGlyphCountAt);
  // Both fields must be there, though the count matters only for version 1: a table of 3 bytes is
  // neither version.
  if (!version || !baseGlyphs) return {};
  if (*version == 0) return {.v0 = true, .v1 = false};
  if (*version == 1) return {.v0 = *baseGlyphs != 0, .v1 = true};
  return {};
}

// The order settles fonts with several of these tables: glyf beside sbix is TrueType, since glyf
// is asked for first and the bitmap tables are reached only when no outline table is there.
std::optional<std::string_view> outlineFormatOf(const std::function<bool(std::uint32_t)>& has) {
  if (has(sfntTag("glyf"))) return "TrueType";
  if (has(sfntTag("CFF2"))) return "CFF2";
  if (has(sfntTag("CFF "))) return "CFF";
  for (std::uint32_t bitmapTable : {sfntTag("EBDT"), sfntTag("CBDT"), sfntTag("sbix"),
                                    sfntTag("bdat")}) {
    if (has(bitmapTable)) return "Bitmap";
  }
  return std::nullopt;
}

}  // namespace vlet::details
