// Any bytes through the sfnt layout's readers: a reader gives a value exactly when the fields it
// needs lie inside the bytes, what it reads writes back to the same bytes, and a checksum is
// the sum of the checksums of its word-aligned parts.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_check.h"
#include "sfnt/layout.h"

namespace {

namespace sfnt = vlet::sfnt;
using vlet::fuzz::check;

void checkOffsetTable(sfnt::Bytes font, std::uint64_t at) {
  const std::optional<sfnt::OffsetTable> table = sfnt::readOffsetTable(font, at);
  const bool fits = at <= font.size() && font.size() - at >= sfnt::kOffsetTableSize;
  check(table.has_value() == fits, "an offset table reads exactly when its 12 bytes fit");
  check(sfnt::readSfntVersion(font, at).has_value() == (at <= font.size() && font.size() - at >= 4),
        "a version reads exactly when its 4 bytes fit");
  if (!table) {
    check(sfnt::recordsInside(font, at, 0xFFFF) == 0, "no records without an offset table");
    return;
  }
  const std::uint64_t inside = sfnt::recordsInside(font, at, table->tableCount);
  check(inside <= table->tableCount, "no more records inside than claimed");
  for (std::uint64_t i = 0; i < inside; ++i) {
    const std::optional<sfnt::TableRecord> record = sfnt::readTableRecord(font, at, i);
    check(record.has_value(), "every record counted inside reads");
    std::vector<std::uint8_t> written(sfnt::kTableRecordSize);
    sfnt::writeTableRecord(written, *record);
    const auto original = font.subspan(sfnt::tableRecordAt(at, i), sfnt::kTableRecordSize);
    check(std::equal(written.begin(), written.end(), original.begin()),
          "a record written back is the bytes it was read from");
  }
  if (inside < table->tableCount)
    check(!sfnt::readTableRecord(font, at, inside), "the first record not inside does not read");
}

void checkCollection(sfnt::Bytes font, std::uint32_t index) {
  const std::optional<std::uint32_t> faces = sfnt::collectionFaceCount(font);
  if (sfnt::collectionHeaderFits(font))
    check(faces && *faces > 0 && *faces <= font.size() / 32, "a fitting header has room per face");
  const std::uint64_t end = sfnt::collectionHeaderSize(std::uint64_t{index} + 1);
  check(sfnt::offsetTableOf(font, index).has_value() == (end <= font.size()),
        "an offset reads exactly when it lies inside the header's bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto at = input.ConsumeIntegralInRange<std::uint64_t>(0, size + 16);
  const auto index = input.ConsumeIntegral<std::uint32_t>() % 64;
  const std::vector<std::uint8_t> font = input.ConsumeRemainingBytes<std::uint8_t>();
  checkOffsetTable(font, at);
  checkOffsetTable(font, 0);
  checkCollection(font, index);
  if (sfnt::isCollection(font))
    if (auto table = sfnt::offsetTableOf(font, index)) checkOffsetTable(font, *table);

  const std::size_t split = (at <= font.size() ? at : font.size()) & ~std::size_t{3};
  const sfnt::Bytes bytes(font);
  check(sfnt::tableChecksum(bytes) ==
            sfnt::tableChecksum(bytes.first(split)) + sfnt::tableChecksum(bytes.subspan(split)),
        "a checksum is the sum of its word-aligned parts' checksums");
  return 0;
}
