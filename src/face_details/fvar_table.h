// The variation axes and named instances of an 'fvar' table.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sfnt/big_endian.h"

namespace vlet::details {

using sfnt::Bytes;

struct VariationAxis {
  std::uint32_t tag = 0;
  std::int32_t min = 0;  // 16.16 fixed, as written
  std::int32_t defaultValue = 0;
  std::int32_t max = 0;
  bool hidden = false;  // flags bit 0x0001, HIDDEN_AXIS
  std::uint16_t nameId = 0;
};

struct NamedInstance {
  std::uint16_t subfamilyNameId = 0;
  // postScriptNameID, when the records are long enough to hold it and it is not 0xFFFF.
  std::optional<std::uint16_t> postScriptNameId;
  std::vector<std::int32_t> coordinates;  // one per axis, 16.16 fixed
};

struct Variations {
  std::vector<VariationAxis> axes;
  std::vector<NamedInstance> instances;
};

// The axes and instances of fvar, as far as they lie inside it. Nothing at all for a major
// version other than 1 or axis records shorter than 20 bytes; no instances when instanceSize is
// below 4 + 4 * axisCount or an axis record lies outside the table. Records past the table's
// end are left out, the ones before them kept; a record longer than its defined fields is read
// by them, and postScriptNameID is read when instanceSize leaves room for it.
[[nodiscard]] Variations readVariations(Bytes fvar);

}  // namespace vlet::details
