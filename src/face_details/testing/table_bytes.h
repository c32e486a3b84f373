// Hand-built table bytes for the readers' tests: big-endian numbers appended one after another,
// and a font file around a set of tables, written through the sfnt layout's writers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sfnt/big_endian.h"
#include "sfnt/layout.h"

namespace vlet::details::testing {

class TableBytes {
 public:
  TableBytes& u16(std::uint16_t value) {
    grow(2);
    sfnt::writeU16(std::span(bytes_).last(2), value);
    return *this;
  }
  TableBytes& u32(std::uint32_t value) {
    grow(4);
    sfnt::writeU32(std::span(bytes_).last(4), value);
    return *this;
  }
  TableBytes& fixed(double value) { return u32(static_cast<std::uint32_t>(
      static_cast<std::int32_t>(value * 65536))); }
  TableBytes& tag(std::string_view letters) {
    for (char c : letters) bytes_.push_back(static_cast<std::uint8_t>(c));
    return *this;
  }
  TableBytes& utf16(std::u16string_view text) {
    for (char16_t c : text) u16(static_cast<std::uint16_t>(c));
    return *this;
  }
  TableBytes& zeros(std::size_t count) {
    bytes_.resize(bytes_.size() + count);
    return *this;
  }
  // Cut to count bytes, or filled up with zeros to them.
  TableBytes& resize(std::size_t count) {
    bytes_.resize(count);
    return *this;
  }
  TableBytes& append(const TableBytes& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    return *this;
  }
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] sfnt::Bytes view() const { return bytes_; }
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void grow(std::size_t count) { bytes_.resize(bytes_.size() + count); }
  std::vector<std::uint8_t> bytes_;
};

// A font file holding tables (tag to bytes) one after another in tag order, each padded to
// whole words; checksums are left 0, since no reader here looks at them.
inline std::vector<std::uint8_t> fontWith(const std::map<std::uint32_t, TableBytes>& tables,
                                          std::uint32_t sfntVersion = sfnt::kTrueTypeVersion) {
  std::size_t directorySize = sfnt::kOffsetTableSize + tables.size() * sfnt::kTableRecordSize;
  std::vector<std::uint8_t> font(directorySize);
  sfnt::writeOffsetTable(font, {sfntVersion, static_cast<std::uint16_t>(tables.size())});
  std::size_t index = 0;
  for (const auto& [tag, table] : tables) {
    auto offset = static_cast<std::uint32_t>(font.size());
    sfnt::writeTableRecord(std::span(font).subspan(sfnt::tableRecordAt(0, index++)),
                           {tag, 0, offset, static_cast<std::uint32_t>(table.size())});
    font.insert(font.end(), table.bytes().begin(), table.bytes().end());
    font.resize(sfnt::paddedLength(font.size()));
  }
  return font;
}

}  // namespace vlet::details::testing
