// Reading a 'name' table's records once, so that many lookups (one per fvar axis and
// instance) cost a binary search each rather than a walk of the table.
#include "face_details/name_reader.h"

#include <algorithm>
#include <array>

#include "face_details/language_tags.h"
#include "fontset/name_table.h"

namespace vlet::details {
namespace {

constexpr std::size_t kHeaderSize = 6;  // version, count, storageOffset
constexpr std::size_t kRecordSize = 12;
constexpr std::size_t kLanguageTagRecordSize = 4;  // length, offset

constexpr std::uint16_t kUnicodePlatform = 0;
constexpr std::uint16_t kWindowsPlatform = 3;
// Windows encodings whose text is UTF-16BE: symbol, Unicode BMP, Unicode full repertoire.
constexpr std::array<std::uint16_t, 3> kWindowsUnicodeEncodings = {0, 1, 10};
// In a version 1 table, language IDs from here on index the language-tag records.
constexpr std::uint16_t kFirstLanguageTagId = 0x8000;

constexpr std::uint16_t kFamilyNameId = 1;
constexpr std::uint16_t kTypographicFamilyNameId = 16;

using Record = NameReader::Record;

// The text at storage + offset, length bytes long; nothing when it leaves the table.
std::optional<Bytes> textAt(Bytes table, std::size_t storage, std::size_t offset,
                            std::size_t length) {
  std::size_t start = storage + offset;
  if (start > table.size() || table.size() - start < length) return std::nullopt;
  return table.subspan(start, length);
}

bool isWindowsUnicode(const Record& r) {
  return r.platform == kWindowsPlatform &&
         std::ranges::find(kWindowsUnicodeEncodings, r.encoding) != kWindowsUnicodeEncodings.end();
}

}  // namespace

NameReader::NameReader(Bytes table) {
  auto version = sfnt::readU16(table, 0);
  auto count = sfnt::readU16(table, 2);
  auto storage = sfnt::readU16(table, 4);
  if (!version || !count || !storage) return;
  std::size_t i = 0;
  for (; i < *count; ++i) {
    std::size_t at = kHeaderSize + i * kRecordSize;
    auto length = sfnt::readU16(table, at + 8);
    auto offset = sfnt::readU16(table, at + 10);
    if (!offset) break;  // the record array runs past the table
    auto text = textAt(table, *storage, *offset, *length);
    if (!text) continue;
    records_.push_back({*sfnt::readU16(table, at), *sfnt::readU16(table, at + 2),
                        *sfnt::readU16(table, at + 4), *sfnt::readU16(table, at + 6), *text});
  }
  std::ranges::stable_sort(records_, std::ranges::less{}, &Record::nameId);

  // Version 1 follows the record array with langTagCount and the language-tag records.
  if (*version < 1 || i < *count) return;
  std::size_t tagsAt = kHeaderSize + std::size_t{*count} * kRecordSize;
  auto tagCount = sfnt::readU16(table, tagsAt);
  if (!tagCount) return;
  for (std::size_t t = 0; t < *tagCount; ++t) {
    std::size_t at = tagsAt + 2 + t * kLanguageTagRecordSize;
    auto length = sfnt::readU16(table, at);
    auto offset = sfnt::readU16(table, at + 2);
    if (!offset) break;
    // A tag whose text lies outside keeps its place, empty, so later indices still match.
    languageTags_.push_back(textAt(table, *storage, *offset, *length).value_or(Bytes{}));
  }
}

std::optional<std::string> NameReader::name(std::uint16_t nameId) const {
  auto [first, last] = std::ranges::equal_range(records_, nameId, std::ranges::less{},
                                                &Record::nameId);
  const Record* chosen = fontset::preferredName(std::span<const Record>(first, last));
  if (!chosen) return std::nullopt;
  return spend(*chosen);
}

std::optional<std::string> NameReader::spend(const Record& record) const {
  if (kNameTextBudget - spent_ < record.text.size()) {
    spent_ = kNameTextBudget;
    return std::nullopt;
  }
  spent_ += record.text.size();
  return fontset::decodeName(record.platform, record.text);
}

std::optional<std::string> NameReader::languageTag(const Record& record) const {
  if (record.platform != kUnicodePlatform && !isWindowsUnicode(record)) return std::nullopt;
  if (record.language >= kFirstLanguageTagId) {
    std::size_t index = record.language - kFirstLanguageTagId;
    if (index >= languageTags_.size() || languageTags_[index].empty()) return std::nullopt;
    return spend({kUnicodePlatform, 0, 0, 0, languageTags_[index]});
  }
  if (record.platform != kWindowsPlatform) return std::nullopt;
  auto tag = windowsLanguageTag(record.language);
  if (!tag) return std::nullopt;
  return std::string(*tag);
}

std::map<std::string, std::string> NameReader::localizedFamilies() const {
  std::map<std::string, std::string> families;
  // Typographic family names first, so that a family name (ID 1) fills only the languages that
  // have none.
  for (std::uint16_t nameId : {kTypographicFamilyNameId, kFamilyNameId}) {
    auto [first, last] = std::ranges::equal_range(records_, nameId, std::ranges::less{},
                                                  &Record::nameId);
    for (const Record& record : std::span<const Record>(first, last)) {
      auto tag = languageTag(record);
      if (!tag || families.contains(*tag)) continue;
      auto family = spend(record);
      if (family) families.emplace(std::move(*tag), std::move(*family));
    }
  }
  return families;
}

}  // namespace vlet::details
