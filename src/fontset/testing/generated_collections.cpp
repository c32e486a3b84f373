// Offsets count from the start of the file, so a generated collection puts its source's bytes
// last and moves every offset in the source's offset tables with them.
#include "fontset/testing/generated_collections.h"

#include <algorithm>

#include "sfnt/layout.h"
#include "testing/sfnt_builder.h"

namespace vlet::fontset {
namespace {

std::uint32_t offsetTableSize(const std::string& source, std::uint32_t at) {
  const std::uint16_t count =
      sfnt::readU16(bytesOf(source), std::uint64_t{at} + sfnt::kTableCountAt).value_or(0);
  return static_cast<std::uint32_t>(sfnt::tableRecordAt(0, count));
}

}  // namespace

std::string collectionOf(const std::string& source, const std::vector<std::uint32_t>& picks,
                         OffsetTables tables) {
  const std::vector<std::uint32_t> sourceTables = testkit::faceOffsetTables(bytesOf(source));
  const auto count = static_cast<std::uint32_t>(picks.size());
  const auto headerSize = static_cast<std::uint32_t>(sfnt::collectionHeaderSize(count));
  std::uint32_t copiesSize = 0;
  for (std::uint32_t pick : picks) {
    if (tables == OffsetTables::kOnePerFace && pick != kPastTheEnd) {
      copiesSize += offsetTableSize(source, sourceTables.at(pick));
    }
  }
  const std::uint32_t sourceAt = headerSize + copiesSize;

  std::string moved = source;
  for (std::uint32_t at : sourceTables) {
    const std::size_t records = testkit::tableRecordsOf(bytesOf(source), at).size();
    for (std::uint16_t i = 0; i < records; ++i)
      testkit::changeRecordAt(moved, at, i,
                              [&](sfnt::TableRecord& record) { record.offset += sourceAt; });
  }
  std::vector<std::uint32_t> offsetTables;
  std::string copies;
  for (std::uint32_t pick : picks) {
    if (pick == kPastTheEnd) {
      offsetTables.push_back(kPastTheEnd);
    } else if (tables == OffsetTables::kShared) {
      offsetTables.push_back(sourceAt + sourceTables.at(pick));
    } else {
      offsetTables.push_back(headerSize + static_cast<std::uint32_t>(copies.size()));
      copies += moved.substr(sourceTables.at(pick), offsetTableSize(source, sourceTables.at(pick)));
    }
  }
  std::string header(headerSize, '\0');
  sfnt::writeCollectionHeader(sfnt::writableBytesOf(header), offsetTables);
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
