// Holds the reading of a font file by its parts to what reading it whole gives: the same
// records, faces accepted and refused alike, and the same error. The bytes left unread are set
// to zeros, to 0xFF and to what another font would leave in a reused buffer (the file's own
// bytes from half-way round), so that any of them that opening a face looked at would show as
// a difference.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace vlet::records {

struct PartReadingCheck {
  // The outcome of reading the whole file, then of reading its parts with each filler: "ok"
  // or the error, then one line per face with its record and face index, sorted.
  std::string whole;
  std::string withZeros;
  std::string withOnes;
  std::string withLeftovers;
  // Bytes read from the file by their parts, and the file's size.
  std::uint64_t bytesRead = 0;
  std::uint64_t size = 0;

  bool same() const { return withZeros == whole && withOnes == whole && withLeftovers == whole; }
};

// Reads the font file at path in both ways through our font library. Fails when the file
// cannot be opened or read.
[[nodiscard]] Result<PartReadingCheck> checkPartReading(const std::string& path);

}  // namespace vlet::records
