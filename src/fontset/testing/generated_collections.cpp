// Offsets count from the start of the file, so a generated collection puts its source's bytes
// last and moves every offset in the source's offset tables with them.
#include "fontset/testing/generated_collections.h"

#include <algorithm>

#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

void appendU32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void putU32(std::string& out, std::size_t at, std::uint32_t value) {
  std::string bytes;
  appendU32(bytes, value);
  out.replace(at, 4, bytes);
}

// The offsets of the offset tables of source's faces: a collection's from its header, a
// single font's at 0.
std::vector<std::uint32_t> offsetTablesOf(const std::string& source) {
  const Bytes bytes = bytesOf(source);
  if (!sfnt::isCollection(bytes)) return {0};
  std::vector<std::uint32_t> tables;
  for (std::uint32_t face = 0;
       face < sfnt::readU32(bytes, sfnt::kCollectionFaceCountAt).value_or(0); ++face) {
    tables.push_back(sfnt::offsetTableOf(bytes, face).value_or(0));
  }
  return tables;
}

std::uint32_t offsetTableSize(const std::string& source, std::uint32_t at) {
  return 12 + 16 * std::uint32_t{sfnt::readU16(bytesOf(source), at + 4).value_or(0)};
}

}  // namespace

Bytes bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string collectionOf(const std::string& source, const std::vector<std::uint32_t>& picks,
                         OffsetTables tables) {
  const std::vector<std::uint32_t> sourceTables = offsetTablesOf(source);
  const auto count = static_cast<std::uint32_t>(picks.size());
  const std::uint32_t headerSize = 12 + 4 * count;
  std::uint32_t copiesSize = 0;
  for (std::uint32_t pick : picks) {
    if (tables == OffsetTables::kOnePerFace && pick != kPastTheEnd) {
      copiesSize += offsetTableSize(source, sourceTables.at(pick));
    }
  }
  const std::uint32_t sourceAt = headerSize + copiesSize;

  std::string moved = source;
  for (std::uint32_t at : sourceTables) {
    for (std::uint32_t entry = at + 12; entry < at + offsetTableSize(source, at); entry += 16) {
      putU32(moved, entry + 8, sfnt::readU32(bytesOf(source), entry + 8).value_or(0) + sourceAt);
    }
  }
  std::string header = "ttcf";
  appendU32(header, 0x00010000);  // version 1.0
  appendU32(header, count);
  std::string copies;
  for (std::uint32_t pick : picks) {
    if (pick == kPastTheEnd) {
      appendU32(header, kPastTheEnd);
    } else if (tables == OffsetTables::kShared) {
      appendU32(header, sourceAt + sourceTables.at(pick));
    } else {
      appendU32(header, headerSize + static_cast<std::uint32_t>(copies.size()));
      copies += moved.substr(sourceTables.at(pick), offsetTableSize(source, sourceTables.at(pick)));
    }
  }
  std::string collection = header + copies + moved;
  // FreeType refuses a collection that claims more than one face per 32 bytes.
  collection.resize(std::max<std::size_t>(collection.size(), 32 * std::size_t{count}), '\0');
  return collection;
}

std::vector<std::uint32_t> picksInTurn(std::uint32_t count, std::uint32_t faces,
                                       std::uint32_t damaged) {
  std::vector<std::uint32_t> picks;
  for (std::uint32_t i = 0; i < count; ++i) picks.push_back(i == damaged ? kPastTheEnd : i % faces);
  return picks;
}

}  // namespace vlet::fontset
