// One face's tables read from its font file as they are asked for: the file's offset table
// (of the right face in a collection) is read when the file is opened, each table when it is
// asked for, by positioned reads bounded by the file's size, so that describing a face of a
// large collection never reads the collection whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "face_details/face_details.h"
#include "sfnt/layout.h"

namespace vlet::catalog {

class FaceTableFile final : public details::TableSource {
 public:
  // Opens the file at path and reads the table records of face faceIndex: the collection's
  // member of that index, or the font itself when the file is no collection (faceIndex is then
  // not looked at). A file with no such face, or whose directory lies outside it, opens with
  // no tables. Fails as
  // File::openReadOnly does, or with "stat <path>: <cause>" when its size cannot be read.
  [[nodiscard]] static Result<FaceTableFile> open(const std::string& path, std::uint32_t faceIndex);

  // The bytes of the face's table tag, read from the file now; empty when the face has no
  // such table, its record runs past the end of the file as it was opened, or the file cannot
  // give all of its bytes any more (it shrank, or reading failed). The span stays valid until
  // the next call to table() or the end of this object. Of a tag listed twice the first
  // record counts.
  std::optional<std::span<const std::uint8_t>> table(std::uint32_t tag) override;
  // Whether table(tag) would find a record inside the file, without reading the table.
  bool has(std::uint32_t tag) override;

 private:
  FaceTableFile(File file, std::uint64_t size) : file_(std::move(file)), size_(size) {}
  void readDirectory(std::uint32_t faceIndex);
  // n bytes at offset, or nothing when the file does not give them all.
  std::optional<std::vector<std::uint8_t>> readExactly(std::uint64_t offset, std::uint64_t n);
  const sfnt::TableRecord* recordOf(std::uint32_t tag) const;

  File file_;
  std::uint64_t size_ = 0;
  std::vector<sfnt::TableRecord> records_;  // sorted by tag, one per tag
  std::vector<std::uint8_t> table_;
};

}  // namespace vlet::catalog
