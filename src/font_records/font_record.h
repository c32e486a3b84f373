// The record of one typeface, its fallback-style extension, the per-request table that files
// records by family and PostScript name, and the JSON form of one record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace vlet::records {

// Width class: 1 to 9, 5 normal.
enum class FontStretch : std::int64_t {};
// Weight: 400 normal, 700 bold.
enum class FontWeight : std::int64_t {};
// Slant class: 0 upright, 1 italic, 2 oblique.
enum class FontSlant : std::int64_t {};

// One face of one font file, as a client sees it. The member order is the JSON order.
struct FontInfo {
  std::string PostScript;
  std::string FileName;  // with extension, without directory
  std::string FontName;  // FileName without its extension
  std::string FamilyName;
  FontStretch Stretch{};
  FontWeight Weight{};
  FontSlant Slant{};
  std::string Style;
  std::string Path;  // the full path exactly as the listing gave it
};

// A record with the style to fall back on when two faces of a family share a Style. The
// FontInfo part is a base, so a FontInfo& to it changes this very record.
struct FontRecord : FontInfo {
  std::string FallbackStyle;  // never empty
  // Which face of the file at Path this is: 0 for a single font, its place in a collection.
  std::uint32_t FaceIndex = 0;
};

// Family name -> PostScript name -> record, keys compared as exact bytes. One per list
// request; no inner table is ever empty.
using FontFamilyTable =
    std::unordered_map<std::string, std::unordered_map<std::string, std::shared_ptr<FontRecord>>>;

// Files a non-null record under its FamilyName and PostScript, replacing any record already
// filed under that pair.
void fileFace(FontFamilyTable& table, std::shared_ptr<FontRecord> record);

// Appends the compact JSON object of the nine FontInfo members, in member order. FallbackStyle is
// never written, even when info is the FontInfo part of a FontRecord.
void appendFontInfoJson(std::string& out, const FontInfo& info);

}  // namespace vlet::records
