// Weight, width and slant classes of a face, from the raw bytes of its OS/2 and head tables.
#pragma once

#include <cstdint>

#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

// The two tables the classes come from. An empty os2 means the font has no usable OS/2
// table; head may be empty too, which reads as a macStyle of 0.
struct StyleTables {
  Bytes os2;
  Bytes head;
};

// usWeightClass, with 1 to 9 read as 100 to 900 and other values as they stand; when it is 0
// or there is no OS/2 table, 700 for a head.macStyle bold face, else 400.
std::int32_t weightClass(const StyleTables& tables);

// usWidthClass when it is 1 to 9, else 5 (normal).
std::int32_t widthClass(const StyleTables& tables);

// 2 for fsSelection's oblique bit, else 1 for its italic bit, else 0. Without OS/2,
// head.macStyle's italic bit gives 1.
std::int32_t slantClass(const StyleTables& tables);

}  // namespace vlet::fontset
