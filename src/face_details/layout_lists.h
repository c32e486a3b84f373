// The script and feature tags of an OpenType layout table ('GSUB' or 'GPOS').
#pragma once

#include <cstdint>
#include <vector>

#include "sfnt/big_endian.h"

namespace vlet::details {

using sfnt::Bytes;

// Appends the tags of the ScriptList and of the FeatureList of table, in table order, as far
// as their records lie inside it: none for a major version other than 1 or a list offset of 0
// or past the table. Duplicates are kept; the caller sorts them out.
void appendLayoutTags(Bytes table, std::vector<std::uint32_t>& scripts,
                      std::vector<std::uint32_t>& features);

}  // namespace vlet::details
