// The damage is done through the table records of one face, so that its tables stay where they
// are and only what the records claim changes.
#include "fontset/testing/damaged_fonts.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "fontset/testing/generated_collections.h"
#include "sfnt/big_endian.h"
#include "sfnt/layout.h"
#include "testing/sfnt_builder.h"

namespace vlet::fontset {
namespace {

struct Record {
  std::string tag;
  std::uint16_t index;  // in the directory
  sfnt::TableRecord fields;
};

std::vector<Record> recordsOf(const std::string& font, std::uint32_t offsetTable) {
  std::vector<Record> records;
  for (const sfnt::TableRecord& fields : testkit::tableRecordsOf(bytesOf(font), offsetTable)) {
    const auto index = static_cast<std::uint16_t>(records.size());
    records.push_back({font.substr(sfnt::tableRecordAt(offsetTable, index), 4), index, fields});
  }
  return records;
}

// font with record `index` of the face at offsetTable replaced by fields.
std::string withRecord(std::string font, std::uint32_t offsetTable, std::uint16_t index,
                       const sfnt::TableRecord& fields) {
  testkit::changeRecordAt(font, offsetTable, index,
                          [&](sfnt::TableRecord& record) { record = fields; });
  return font;
}

}  // namespace

std::vector<DamagedFont> damagedCopies(const std::string& font, std::uint32_t face) {
  const std::uint32_t offsetTable = testkit::faceOffsetTable(bytesOf(font), face);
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
    add(tag + " starts past the end", withRecord(font, offsetTable, record.index, changed));
    if (fields.offset <= size) {
      changed = fields;
      changed.length = size - fields.offset + 2;
      add(tag + " runs two bytes past the end",
          withRecord(font, offsetTable, record.index, changed));
    }
    changed = fields;
    changed.length = 0x7FFFFFF0;
    add(tag + " runs far past the end", withRecord(font, offsetTable, record.index, changed));
    changed = fields;
    changed.tag = sfnt::sfntTag("zzzz");
    add("no " + tag, withRecord(font, offsetTable, record.index, changed));
    changed = fields;
    changed.length = 0;
    add(tag + " empty", withRecord(font, offsetTable, record.index, changed));
    if (tag == "hhea") {
      // Shorter than its fields, with the font's other bytes still after it.
      changed = fields;
      changed.length = 4;
      add(tag + " holds 4 bytes", withRecord(font, offsetTable, record.index, changed));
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
    testkit::setSfntVersion(copy, offsetTable, version);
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
