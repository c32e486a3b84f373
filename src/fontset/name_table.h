// Choosing and decoding one name from a font's sfnt 'name' table, read from the raw table
// bytes so that a record of length zero still counts as present.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

inline constexpr std::uint16_t kFamilyNameId = 1;
inline constexpr std::uint16_t kPostScriptNameId = 6;
inline constexpr std::uint16_t kTypographicFamilyNameId = 16;

// The UTF-8 text of name nameId, or nothing when no usable record has it. The record is the
// first in table order of: Windows platform with US English (any encoding); else Windows with
// encoding 0, 1 or 10; else Macintosh Roman English (1/0/0); else the Unicode platform.
// Records whose text lies outside the table are skipped; a table cut short ends the search.
std::optional<std::string> findName(Bytes nameTable, std::uint16_t nameId);

// Where a record of that platform, encoding and language stands in findName's order of
// choice (0 is taken first); nothing when findName never takes it.
std::optional<int> namePreference(std::uint16_t platform, std::uint16_t encoding,
                                  std::uint16_t language);

// Of the records of one name, in table order, the one findName would take: the first of
// those that stand first in its order; nothing when none may be taken. Record is any type
// with platform, encoding and language fields.
template <typename Record>
const Record* preferredName(std::span<const Record> records) {
  const Record* best = nullptr;
  int bestRank = 0;
  for (const Record& record : records) {
    const auto rank = namePreference(record.platform, record.encoding, record.language);
    if (!rank || (best && *rank >= bestRank)) continue;
    best = &record;
    bestRank = *rank;
    if (bestRank == 0) break;
  }
  return best;
}

// A record's text as UTF-8: Mac Roman on the Macintosh platform, UTF-16BE on every other.
std::string decodeName(std::uint16_t platform, Bytes text);

}  // namespace vlet::fontset
