// A layout table's header (majorVersion, minorVersion, then the 16-bit offsets of ScriptList
// and FeatureList) and the two lists, each a count then records of a tag and a 16-bit offset,
// as the OpenType layout common table formats chapter lays them out.
#include "face_details/layout_lists.h"

namespace vlet::details {
namespace {

constexpr std::uint16_t kMajorVersion = 1;
constexpr std::size_t kScriptListOffsetAt = 4;
constexpr std::size_t kFeatureListOffsetAt = 6;
constexpr std::size_t kTagRecordSize = 6;  // tag, offset

// The tags of the list at listAt; a count larger than the table holds gives the records that
// fit, so the work is bounded by the table's length.
void appendListTags(Bytes table, std::size_t listAt, std::vector<std::uint32_t>& tags) {
  if (listAt == 0) return;
  auto count = sfnt::readU16(table, listAt);
  if (!count) return;
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t at = listAt + 2 + i * kTagRecordSize;
    auto tag = sfnt::readU32(table, at);
    if (!sfnt::readU16(table, at + 4)) return;  // the record runs past the table
    tags.push_back(*tag);
  }
}

}  // namespace

void appendLayoutTags(Bytes table, std::vector<std::uint32_t>& scripts,
                      std::vector<std::uint32_t>& features) {
  auto major = sfnt::readU16(table, 0);
  auto scriptList = sfnt::readU16(table, kScriptListOffsetAt);
  auto featureList = sfnt::readU16(table, kFeatureListOffsetAt);
  if (!featureList || *major != kMajorVersion) return;
  appendListTags(table, *scriptList, scripts);
  appendListTags(table, *featureList, features);
}

}  // namespace vlet::details
