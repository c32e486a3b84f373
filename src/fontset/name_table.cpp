// Reads the records of an sfnt 'name' table and picks the one a Windows reader would show.
#include "fontset/name_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "fontset/text_decode.h"

namespace vlet::fontset {
namespace {

constexpr std::size_t kHeaderSize = 6;  // format, count, stringOffset
constexpr std::size_t kRecordSize = 12;

constexpr std::uint16_t kUnicodePlatform = 0;
constexpr std::uint16_t kMacintoshPlatform = 1;
constexpr std::uint16_t kWindowsPlatform = 3;
constexpr std::uint16_t kMacRomanEncoding = 0;
constexpr std::uint16_t kMacEnglishLanguage = 0;
constexpr std::uint16_t kWindowsUsEnglish = 0x0409;
// Windows encodings whose text is UTF-16BE: symbol, Unicode BMP, Unicode full repertoire.
constexpr std::array<std::uint16_t, 3> kWindowsUnicodeEncodings = {0, 1, 10};

struct NameRecord {
  std::uint16_t platform;
  std::uint16_t encoding;
  std::uint16_t language;
  Bytes text;
};

// The records of nameId whose text lies inside the table, in table order.
std::vector<NameRecord> recordsOf(Bytes table, std::uint16_t nameId) {
  std::vector<NameRecord> records;
  auto count = sfnt::readU16(table, 2);
  auto storage = sfnt::readU16(table, 4);
  if (!count || !storage) return records;
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t at = kHeaderSize + i * kRecordSize;
    auto platform = sfnt::readU16(table, at);
    auto encoding = sfnt::readU16(table, at + 2);
    auto language = sfnt::readU16(table, at + 4);
    auto id = sfnt::readU16(table, at + 6);
    auto length = sfnt::readU16(table, at + 8);
    auto offset = sfnt::readU16(table, at + 10);
    if (!offset) break;  // the record array runs past the table
    if (*id != nameId) continue;
    std::size_t start = std::size_t{*storage} + *offset;
    if (start > table.size() || table.size() - start < *length) continue;
    records.push_back({*platform, *encoding, *language, table.subspan(start, *length)});
  }
  return records;
}

}  // namespace

std::optional<std::string> findName(Bytes nameTable, std::uint16_t nameId) {
  const std::vector<NameRecord> records = recordsOf(nameTable, nameId);
  const NameRecord* chosen = preferredName(std::span<const NameRecord>(records));
  if (!chosen) return std::nullopt;
  return decodeName(chosen->platform, chosen->text);
}

std::optional<int> namePreference(std::uint16_t platform, std::uint16_t encoding,
                                  std::uint16_t language) {
  if (platform == kWindowsPlatform && language == kWindowsUsEnglish) return 0;
  if (platform == kWindowsPlatform &&
      std::ranges::find(kWindowsUnicodeEncodings, encoding) != kWindowsUnicodeEncodings.end())
    return 1;
  if (platform == kMacintoshPlatform && encoding == kMacRomanEncoding &&
      language == kMacEnglishLanguage)
    return 2;
  if (platform == kUnicodePlatform) return 3;
  return std::nullopt;
}

std::string decodeName(std::uint16_t platform, Bytes text) {
  if (platform == kMacintoshPlatform) return macRomanToUtf8(text);
  return utf16BeToUtf8(text);
}

}  // namespace vlet::fontset
