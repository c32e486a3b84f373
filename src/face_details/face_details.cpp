// The /font/details object: every table read once, in turn, into plain values (the 'name'
// table last, since its names are looked up for the axes and instances), then written as JSON.
#include "face_details/face_details.h"

#include <algorithm>
#include <map>
#include <vector>

#include "face_details/cmap_table.h"
#include "face_details/fixed_number.h"
#include "face_details/fvar_table.h"
#include "face_details/layout_lists.h"
#include "face_details/name_reader.h"
#include "face_details/os2_table.h"
#include "face_details/small_tables.h"
#include "font_records/json_string.h"
#include "sfnt/layout.h"

namespace vlet::details {
namespace {

using records::appendJsonString;
using sfnt::sfntTag;

// Name IDs of the 'name' table.
constexpr std::uint16_t kFamilyNameId = 1;
constexpr std::uint16_t kSubfamilyNameId = 2;
constexpr std::uint16_t kFullNameId = 4;
constexpr std::uint16_t kVersionNameId = 5;
constexpr std::uint16_t kManufacturerNameId = 8;
constexpr std::uint16_t kDesignerNameId = 9;
constexpr std::uint16_t kLicenseNameId = 13;
constexpr std::uint16_t kLicenseUrlNameId = 14;
// IDs 16 and 17 are usually present only where they differ from 1 and 2, hence the fallback in
// appendNames.
constexpr std::uint16_t kTypographicFamilyNameId = 16;
constexpr std::uint16_t kTypographicSubfamilyNameId = 17;

// What the tables other than 'name' say, copied out of their bytes.
struct TableFacts {
  // An unset optional is written as null, an empty list as [].
  std::optional<std::string> vendor;
  // The text viewed here has to outlive the OS/2 bytes, because other tables are read before it is
  // written.
  std::optional<std::string_view> embedding;
  std::optional<std::string_view> format;
  std::optional<std::uint16_t> glyphs;
  std::optional<std::uint16_t> unitsPerEm;
  std::optional<bool> monospace;
  std::vector<std::string_view> color;
  Variations variations;
  std::vector<std::uint32_t> features;
  std::vector<std::uint32_t> scripts;
  std::vector<CodePointRange> unicode;
};

// Gives nullopt when the table is absent, else what read returns. A read that itself returns an
// optional makes a nested one, which callers flatten with value_or(std::nullopt). The result must
// not point into the bytes.
template <typename Read>
auto readTable(TableSource& tables, std::uint32_t tag, Read read)
    -> std::optional<decltype(read(Bytes{}))> {
  auto bytes = tables.table(tag);
  if (!bytes) return std::nullopt;
  return read(*bytes);
}

void sortDistinct(std::vector<std::uint32_t>& tags) {
  // unique drops equal neighbours only, so the sort has to come first: kern, liga, kern becomes
  // kern, kern, liga and then kern, liga.
  std::ranges::sort(tags);
  auto [first, last] = std::ranges::unique(tags);
  tags.erase(first, last);
}

// Only COLR is opened, since its version matters; for the other formats the presence of the table
// is enough. The order of the checks is the order in the JSON list.
std::vector<std::string_view> colorFormats(TableSource& tables) {
  std::vector<std::string_view> formats;
  ColrVersions colr;
  if (tables.has(sfntTag("COLR"))) {
    colr = readTable(tables, sfntTag("COLR"), colrVersionsOf).value_or(ColrVersions{});
  }
  if (colr.v0) formats.push_back("COLRv0");
  if (colr.v1) formats.push_back("COLRv1");
  // Tags have four characters, so this one ends in a space; the name written out does not.
  if (tables.has(sfntTag("SVG "))) formats.push_back("SVG");
  if (tables.has(sfntTag("sbix"))) formats.push_back("sbix");
  if (tables.has(sfntTag("CBDT"))) formats.push_back("CBDT");
  return formats;
}

TableFacts readFacts(TableSource& tables) {
  TableFacts facts;
  // Fetched directly rather than through readTable, so that one request serves both facts.
  if (auto os2 = tables.table(sfntTag("OS/2"))) {
    facts.vendor = vendorOf(*os2);
    facts.embedding = embeddingOf(*os2);
  }
  facts.format = outlineFormatOf([&tables](std::uint32_t tag) { return tables.has(tag); });
  // An absent table and a field that cannot be read both end up as an unset value here and in the
  // next two lines.
  facts.glyphs = readTable(tables, sfntTag("maxp"), glyphCountOf).value_or(std::nullopt);
  facts.unitsPerEm = readTable(tables, sfntTag("head"), unitsPerEmOf).value_or(std::nullopt);
  facts.monospace = readTable(tables, sfntTag("post"), isMonospaceOf).value_or(std::nullopt);
  facts.color = colorFormats(tables);
  facts.variations = readTable(tables, sfntTag("fvar"), readVariations).value_or(Variations{});
  for (std::uint32_t layout : {sfntTag("GSUB"), sfntTag("GPOS")}) {
    // Both tables append to the same two lists, so a script found in GSUB and GPOS is there twice
    // until sortDistinct runs after the loop.
    if (auto table = tables.table(layout)) appendLayoutTags(*table, facts.scripts, facts.features);
  }
  sortDistinct(facts.scripts);
  sortDistinct(facts.features);
  facts.unicode = readTable(tables, sfntTag("cmap"), unicodeCoverage).value_or(
      std::vector<CodePointRange>{});
  return facts;
}

// --- Writing -------------------------------------------------------------------------------

void appendKey(std::string& out, std::string_view key) {
  // The last character tells whether this is the object's first member, so out must not be empty
  // and the caller must have written the opening brace. After '{' no comma is added; after a
  // finished value, which ends in a quote, digit, letter or bracket, one is.
  if (out.back() != '{') out += ',';
  appendJsonString(out, key);
  out += ':';
}

void appendTag(std::string& out, std::uint32_t tag) {
  // The first letter sits in the highest byte: 0x77676874 becomes "wght". The bytes come from the
  // font, so they are escaped like any other string.
  const char letters[4] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                           static_cast<char>(tag >> 8), static_cast<char>(tag)};
  appendJsonString(out, std::string_view(letters, 4));
}

template <typename T>
void appendOptional(std::string& out, const std::optional<T>& value) {
  if (!value) {
    out += "null";
  } else if constexpr (std::is_same_v<T, bool>) {
    out += *value ? "true" : "false";
  } else if constexpr (std::is_arithmetic_v<T>) {
    out += std::to_string(*value);
  } else {
    appendJsonString(out, *value);
  }
}

void appendMember(std::string& out, std::string_view key, std::string_view text) {
  appendKey(out, key);
  appendJsonString(out, text);
}

// Takes optionals only; a plain number or bool does not match, which is why callers wrap such
// values in std::optional.
template <typename T>
void appendMember(std::string& out, std::string_view key, const std::optional<T>& value) {
  appendKey(out, key);
  appendOptional(out, value);
}

void appendTagList(std::string& out, std::string_view key, const std::vector<std::uint32_t>& tags) {
  appendKey(out, key);
  out += '[';
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (i > 0) out += ',';
    appendTag(out, tags[i]);
  }
  out += ']';
}

void appendAxes(std::string& out, const std::vector<VariationAxis>& axes,
                const NameReader& names) {
  appendKey(out, "Axes");
  out += '[';
  for (std::size_t i = 0; i < axes.size(); ++i) {
    const VariationAxis& axis = axes[i];
    // The brace is written together with the comma between axes, so appendKey finds '{' and starts
    // the object without a comma of its own.
    out += i > 0 ? ",{" : "{";
    appendKey(out, "Tag");
    appendTag(out, axis.tag);
    appendMember(out, "Name", names.name(axis.nameId));
    appendKey(out, "Min");
    // Written without quotes, as a JSON number.
    out += fixedToDecimal(axis.min);
    appendKey(out, "Default");
    out += fixedToDecimal(axis.defaultValue);
    appendKey(out, "Max");
    out += fixedToDecimal(axis.max);
    appendMember(out, "Hidden", std::optional<bool>(axis.hidden));
    out += '}';
  }
  out += ']';
}

void appendInstances(std::string& out, const Variations& variations, const NameReader& names) {
  appendKey(out, "Instances");
  out += '[';
  for (std::size_t i = 0; i < variations.instances.size(); ++i) {
    const NamedInstance& instance = variations.instances[i];
    out += i > 0 ? ",{" : "{";
    appendMember(out, "Name", names.name(instance.subfamilyNameId));
    appendKey(out, "PostScript");
    // null stands both for an instance without a PostScript name ID and for an ID that has no
    // name.
    appendOptional(out, instance.postScriptNameId ? names.name(*instance.postScriptNameId)
                                                  : std::nullopt);
    appendKey(out, "Coordinates");
    out += '{';
    // Coordinates are matched to axes by position, so an instance must not hold more of them than
    // there are axes. The keys are tags written by appendTag, not appendKey, so the commas are
    // placed here.
    for (std::size_t axis = 0; axis < instance.coordinates.size(); ++axis) {
      if (axis > 0) out += ',';
      appendTag(out, variations.axes[axis].tag);
      out += ':';
      out += fixedToDecimal(instance.coordinates[axis]);
    }
    // Closes Coordinates, then the instance.
    out += "}}";
  }
  out += ']';
}

void appendUnicode(std::string& out, const std::vector<CodePointRange>& ranges) {
  appendKey(out, "Unicode");
  out += '[';
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) out += ',';
    // Decimal, as JSON has no hexadecimal numbers: U+0041 to U+005A becomes [65,90], both ends
    // included.
    out += '[' + std::to_string(ranges[i].first) + ',' + std::to_string(ranges[i].second) + ']';
  }
  out += ']';
}

// Each pair falls back on its own: with ID 16 present and 17 missing, the family comes from 16 and
// the subfamily from 2.
std::optional<std::string> firstName(const NameReader& names, std::uint16_t preferred,
                                     std::uint16_t fallback) {
  auto name = names.name(preferred);
  return name ? name : names.name(fallback);
}

void appendNames(std::string& out, const NameReader& names) {
  appendMember(out, "FullName", names.name(kFullNameId));
  appendMember(out, "TypographicFamily",
               firstName(names, kTypographicFamilyNameId, kFamilyNameId));
  appendMember(out, "TypographicSubfamily",
               firstName(names, kTypographicSubfamilyNameId, kSubfamilyNameId));
  appendMember(out, "Version", names.name(kVersionNameId));
  appendMember(out, "Manufacturer", names.name(kManufacturerNameId));
  appendMember(out, "Designer", names.name(kDesignerNameId));
  appendMember(out, "License", names.name(kLicenseNameId));
  appendMember(out, "LicenseURL", names.name(kLicenseUrlNameId));
  appendKey(out, "LocalizedFamilies");
  out += '{';
  // A flag in place of an index, since the loop runs over pairs and the keys are written without
  // appendKey.
  bool first = true;
  for (const auto& [tag, family] : names.localizedFamilies()) {
    if (!first) out += ',';
    first = false;
    appendJsonString(out, tag);
    out += ':';
    appendJsonString(out, family);
  }
  out += '}';
}

// Adds the single values and the color list to the object the caller has opened; axes, tags and
// ranges are written separately by detailsJson.
void appendFacts(std::string& out, const TableFacts& facts) {
  appendMember(out, "Vendor", facts.vendor);
  appendMember(out, "Format", facts.format);
  appendMember(out, "Glyphs", facts.glyphs);
  appendMember(out, "UnitsPerEm", facts.unitsPerEm);
  appendMember(out, "Monospace", facts.monospace);
  appendKey(out, "Color");
  out += '[';
  for (std::size_t i = 0; i < facts.color.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, facts.color[i]);
  }
  out += ']';
  appendMember(out, "Embedding", facts.embedding);
}

}  // namespace

std::string detailsJson(const FaceIdentity& face, TableSource& tables) {
  TableFacts facts = readFacts(tables);
  // The 'name' table is asked for last: its view must last while the names are written.
  auto nameTable = tables.table(sfntTag("name"));
  // Without a 'name' table the reader gets empty bytes. No other table may be requested before
  // appendInstances is done, as names is used until then.
  NameReader names(nameTable.value_or(Bytes{}));

  // The opening brace must be there before the first member, because appendKey looks at the last
  // character.
  std::string out = "{";
  appendMember(out, "PostScript", face.postScript);
  appendMember(out, "FamilyName", face.familyName);
  appendMember(out, "Path", face.path);
  appendMember(out, "FaceIndex", std::optional<std::uint32_t>(face.faceIndex));
  appendNames(out, names);
  appendFacts(out, facts);
  appendAxes(out, facts.variations.axes, names);
  appendInstances(out, facts.variations, names);
  appendTagList(out, "Features", facts.features);
  appendTagList(out, "Scripts", facts.scripts);
  appendUnicode(out, facts.unicode);
  out += '}';
  return out;
}

// --- BytesTableSource ----------------------------------------------------------------------

BytesTableSource::BytesTableSource(std::span<const std::uint8_t> file, std::uint32_t faceIndex)
    : file_(file) {
  // A file that is not a collection has a single face, at offset 0, and faceIndex is ignored.
  // Whenever the checks here fail, offsetTable_ stays unset and table() finds nothing.
  if (!sfnt::isCollection(file)) {
    if (sfnt::readOffsetTable(file, 0)) offsetTable_ = 0;
    return;
  }
  auto faceCount = sfnt::collectionFaceCount(file);
  if (!faceCount || faceIndex >= *faceCount) return;
  auto at = sfnt::offsetTableOf(file, faceIndex);
  // Kept only if the offset table can be read there; table() relies on this when it uses the
  // directory without a check.
  if (at && sfnt::readOffsetTable(file, *at)) offsetTable_ = *at;
}

// Searches the directory from its start, and the first record with the tag decides. The result is
// a view into the caller's file, which must outlive it.
std::optional<std::span<const std::uint8_t>> BytesTableSource::table(std::uint32_t tag) {
  if (!offsetTable_) return std::nullopt;
  auto directory = sfnt::readOffsetTable(file_, *offsetTable_);
  // Limits the count to records that lie inside the file, so the loop can use each record without
  // testing it.
  std::uint64_t count = sfnt::recordsInside(file_, *offsetTable_, directory->tableCount);
  for (std::uint64_t i = 0; i < count; ++i) {
    auto record = sfnt::readTableRecord(file_, *offsetTable_, i);
    if (record->tag != tag) continue;
    // The sum needs 64 bits: offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 in 32 bits and
    // pass. A table reaching past the file counts as absent, and offsets count from the start of
    // the file in collections too.
    if (std::uint64_t{record->offset} + record->length > file_.size()) return std::nullopt;
    return file_.subspan(record->offset, record->length);
  }
  return std::nullopt;
}

// Agrees with table() by construction: a record whose bytes run past the file is not there, while
// a table of length 0 is.
bool BytesTableSource::has(std::uint32_t tag) { return table(tag).has_value(); }

}  // namespace vlet::details
