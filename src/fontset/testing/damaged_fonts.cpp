// The damage is done through the table records of one face, so that its tables stay where they
// are and only what the records claim changes.
#include "fontset/testing/damaged_fonts.h"

#include <algorithm>
#include <cstring>

#include "fontset/testing/generated_collections.h"
#include "sfnt/big_endian.h"
#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

void putU32(std::string& font, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) font[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

std::uint32_t offsetTableOfTestFace(const std::string& font, std::uint32_t face) {
  if (!sfnt::isCollection(bytesOf(font))) return 0;
  return sfnt::offsetTableOf(bytesOf(font), face).value_or(0);
}

struct Record {
  std::string tag;
  std::size_t at;  // where the record lies in the file
  std::uint32_t offset;
  std::uint32_t length;
};

std::vector<Record> recordsOf(const std::string& font, std::uint32_t offsetTable) {
  const Bytes bytes = bytesOf(font);
  const std::uint16_t count = sfnt::readU16(bytes, offsetTable + 4).value_or(0);
  std::vector<Record> records;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = offsetTable + 12 + 16 * i;
    if (at + 16 > font.size()) break;
    records.push_back(
        {font.substr(at, 4), at, *sfnt::readU32(bytes, at + 8), *sfnt::readU32(bytes, at + 12)});
  }
  return records;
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
    std::string copy = font;
    putU32(copy, record.at + 8, size + 64);
    add(tag + " starts past the end", copy);
    if (record.offset <= size) {
      copy = font;
      putU32(copy, record.at + 12, size - record.offset + 2);
      add(tag + " runs two bytes past the end", copy);
    }
    copy = font;
    putU32(copy, record.at + 12, 0x7FFFFFF0);
    add(tag + " runs far past the end", copy);
    copy = font;
    copy.replace(record.at, 4, "zzzz");
    add("no " + tag, copy);
    copy = font;
    putU32(copy, record.at + 12, 0);
    add(tag + " empty", copy);
    if (record.offset < size) {
      copy = font;
      const std::uint32_t end =
          std::min<std::uint64_t>(std::uint64_t{record.offset} + record.length, size);
      std::memset(copy.data() + record.offset, 0, end - record.offset);
      add(tag + " zeroed", copy);
    }
  }
  for (const char* version : {"true", "OTTO", "abcd", "typ1", "wOFF"}) {
    std::string copy = font;
    copy.replace(offsetTable, 4, version);
    add(std::string("version ") + version, copy);
  }
  for (const std::uint32_t version : {0x00010000u, 0x00020000u}) {
    std::string copy = font;
    putU32(copy, offsetTable, version);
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
    if (record.tag != tag || std::uint64_t{record.offset} + at + 2 > font.size()) continue;
    font[record.offset + at] = static_cast<char>(value >> 8);
    font[record.offset + at + 1] = static_cast<char>(value);
    return font;
  }
  return font;
}

}  // namespace vlet::fontset
