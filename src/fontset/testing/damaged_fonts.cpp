// The damage is done through the table records of one face, so that its tables stay where they
// are and only what the records claim changes.
#include "fontset/testing/damaged_fonts.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "fontset/testing/generated_collections.h"
#include "sfnt/big_endian.h"
#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

std::uint32_t offsetTableOfTestFace(const std::string& font, std::uint32_t face) {
  if (!sfnt::isCollection(bytesOf(font))) return 0;
  return sfnt::offsetTableOf(bytesOf(font), face).value_or(0);
}

struct Record {
  std::string tag;
  std::size_t at;  // where the record lies in the file
  sfnt::TableRecord fields;
};

std::vector<Record> recordsOf(const std::string& font, std::uint32_t offsetTable) {
  const Bytes bytes = bytesOf(font);
  const std::uint16_t count =
      sfnt::readU16(bytes, std::uint64_t{offsetTable} + sfnt::kTableCountAt).value_or(0);
  std::vector<Record> records;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::optional<sfnt::TableRecord> record = sfnt::readTableRecord(bytes, offsetTable, i);
    if (!record) break;
    const std::size_t at = sfnt::tableRecordAt(offsetTable, i);
    records.push_back({font.substr(at, 4), at, *record});
  }
  return records;
}

// font with the record at `at` replaced by fields.
std::string withRecord(std::string font, std::size_t at, const sfnt::TableRecord& fields) {
  sfnt::writeTableRecord(sfnt::writableBytesOf(font).subspan(at), fields);
  return font;
}

}  // namespace

std::vector<DamagedFont> damagedCopies(const std::string& font, std::uint32_t face) {
  const std::uint32_t offsetTable = offsetTableOfTestFace(font, face);
  const auto size = static_cast<std::uint32_t>(font.size());
  std::vector<DamagedFont> copies;
  auto add = [&](std::string damage, std::string bytes) {
    copies.push_back({std::move(damage), std::move(bytes)});
  };
  for (const Record& record : recordsOf(font, offsetTable)) {
    const std::string& tag = record.tag;
    const sfnt::TableRecord& fields = record.fields;
    sfnt::TableRecord changed = fields;
    changed.offset = size + 64;
    add(tag + " starts past the end", withRecord(font, record.at, changed));
    if (fields.offset <= size) {
      changed = fields;
      changed.length = size - fields.offset + 2;
      add(tag + " runs two bytes past the end", withRecord(font, record.at, changed));
    }
    changed = fields;
    changed.length = 0x7FFFFFF0;
    add(tag + " runs far past the end", withRecord(font, record.at, changed));
    changed = fields;
    changed.tag = sfnt::sfntTag("zzzz");
    add("no " + tag, withRecord(font, record.at, changed));
    changed = fields;
    changed.length = 0;
    add(tag + " empty", withRecord(font, record.at, changed));
    if (tag == "hhea") {
      // Shorter than its fields, with the font's other bytes still after it.
      changed = fields;
      changed.length = 4;
      add(tag + " holds 4 bytes", withRecord(font, record.at, changed));
    }
    if (fields.offset < size) {
      std::string copy = font;
      const std::uint32_t end =
          std::min<std::uint64_t>(std::uint64_t{fields.offset} + fields.length, size);
      std::memset(copy.data() + fields.offset, 0, end - fields.offset);
      add(tag + " zeroed", copy);
    }
  }
  for (const char* version : {"true", "OTTO", "abcd", "typ1", "wOFF"}) {
    std::string copy = font;
    copy.replace(offsetTable, 4, version);
    add(std::string("version ") + version, copy);
  }
  for (const std::uint32_t version : {sfnt::kTrueTypeVersion, sfnt::kOldTrueTypeVersion}) {
    std::string copy = font;
    sfnt::writeU32(sfnt::writableBytesOf(copy).subspan(offsetTable), version);
    add("version " + std::to_string(version >> 16) + ".0", copy);
  }
  add("unitsPerEm 0", withTableU16(font, offsetTable, "head", 18, 0));
  add("unitsPerEm 16384", withTableU16(font, offsetTable, "head", 18, 16384));
  add("unitsPerEm 16385", withTableU16(font, offsetTable, "head", 18, 16385));
  return copies;
}

std::string withTableU16(std::string font, std::uint32_t offsetTable, const char* tag,
                         std::uint32_t at, std::uint16_t value) {
  for (const Record& record : recordsOf(font, offsetTable)) {
    const std::uint64_t field = std::uint64_t{record.fields.offset} + at;
    if (record.tag != tag || field + 2 > font.size()) continue;
    sfnt::writeU16(sfnt::writableBytesOf(font).subspan(field), value);
    return font;
  }
  return font;
}

}  // namespace vlet::fontset
