#include "catalog/face_table_file.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>

#include "sfnt/big_endian.h"

namespace vlet::catalog {

Result<FaceTableFile> FaceTableFile::open(const std::string& path, std::uint32_t faceIndex) {
  auto file = File::openReadOnly(path);
  if (!file) return propagate(file);
  auto size = file->size();
  if (!size) return std::unexpected(size.error().withContext("stat " + path));
  FaceTableFile tables(std::move(*file), *size);
  tables.readDirectory(faceIndex);
  return tables;
}

// Every number read here is untrusted: a count or an offset that points past the file leaves
// the face with the records that lie inside it, or none.
void FaceTableFile::readDirectory(std::uint32_t faceIndex) {
  auto start = readExactly(0, sfnt::kOffsetTableSize);
  if (!start) return;
  std::uint64_t directory = 0;
  if (sfnt::isCollection(*start)) {
    if (faceIndex >= sfnt::collectionFaceCount(*start).value_or(0)) return;
    auto offset = readExactly(
        sfnt::kCollectionOffsetTablesAt + std::uint64_t{sfnt::kCollectionOffsetSize} * faceIndex,
        sfnt::kCollectionOffsetSize);
    if (!offset) return;
    directory = *sfnt::readU32(*offset, 0);
  }
  auto head = directory == 0 ? start : readExactly(directory, sfnt::kOffsetTableSize);
  if (!head) return;
  const std::uint64_t room = size_ - std::min(size_, sfnt::tableRecordAt(directory, 0));
  const std::uint64_t count = std::min<std::uint64_t>(*sfnt::readU16(*head, sfnt::kTableCountAt),
                                                      room / sfnt::kTableRecordSize);
  // The offset table again with its records, so that the layout's readers see them in place.
  auto table = readExactly(directory, sfnt::tableRecordAt(0, count));
  if (!table) return;
  records_.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i)
    records_.push_back(*sfnt::readTableRecord(*table, 0, i));
  // Sorted by tag for the lookups, in a sort that keeps the file's order among equal tags, so
  // that the first record of a tag listed twice is the one kept; a hostile directory of 65,535
  // records costs no more than sorting them.
  std::ranges::stable_sort(records_, {}, &sfnt::TableRecord::tag);
  const auto repeated = std::ranges::unique(records_, {}, &sfnt::TableRecord::tag);
  records_.erase(repeated.begin(), repeated.end());
}

std::optional<std::vector<std::uint8_t>> FaceTableFile::readExactly(std::uint64_t offset,
                                                                    std::uint64_t n) {
  if (offset > size_ || size_ - offset < n) return std::nullopt;
  try {
    std::vector<std::uint8_t> bytes(n);
    auto got = file_.readAt(offset, std::as_writable_bytes(std::span(bytes)));
    if (!got || *got != n) return std::nullopt;
    return bytes;
  } catch (const std::exception&) {
    return std::nullopt;  // out of memory for this table: it is absent like a damaged one
  }
}

const sfnt::TableRecord* FaceTableFile::recordOf(std::uint32_t tag) const {
  auto found = std::ranges::lower_bound(records_, tag, {}, &sfnt::TableRecord::tag);
  return found == records_.end() || found->tag != tag ? nullptr : &*found;
}

bool FaceTableFile::has(std::uint32_t tag) {
  const sfnt::TableRecord* record = recordOf(tag);
  return record != nullptr && std::uint64_t{record->offset} + record->length <= size_;
}

std::optional<std::span<const std::uint8_t>> FaceTableFile::table(std::uint32_t tag) {
  if (!has(tag)) return std::nullopt;
  const sfnt::TableRecord& record = *recordOf(tag);
  auto bytes = readExactly(record.offset, record.length);
  if (!bytes) return std::nullopt;
  table_ = std::move(*bytes);
  return std::span<const std::uint8_t>(table_);
}

}  // namespace vlet::catalog
