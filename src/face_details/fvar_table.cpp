// The 'fvar' layout of the OpenType font variations chapter: a 16-byte header, axisCount axis
// records of axisSize bytes at axesArrayOffset, then instanceCount instance records of
// instanceSize bytes.
#include "face_details/fvar_table.h"

namespace vlet::details {
namespace {

constexpr std::size_t kAxesOffsetAt = 4;
constexpr std::size_t kAxisCountAt = 8;
constexpr std::size_t kAxisSizeAt = 10;
constexpr std::size_t kInstanceCountAt = 12;
constexpr std::size_t kInstanceSizeAt = 14;
constexpr std::uint16_t kMajorVersion = 1;

// Axis record: axisTag, minValue, defaultValue, maxValue (32 bits each), flags, axisNameID.
constexpr std::size_t kAxisRecordSize = 20;
constexpr std::uint16_t kHiddenAxisFlag = 0x0001;
// Instance record: subfamilyNameID, flags, the coordinates, then postScriptNameID (optional).
constexpr std::size_t kInstanceHeaderSize = 4;
constexpr std::size_t kCoordinateSize = 4;
constexpr std::uint16_t kNoPostScriptName = 0xFFFF;

bool recordInside(Bytes table, std::size_t at, std::size_t size) {
  return at <= table.size() && table.size() - at >= size;
}

std::int32_t readFixed(Bytes table, std::size_t at) {
  return static_cast<std::int32_t>(*sfnt::readU32(table, at));
}

VariationAxis readAxis(Bytes table, std::size_t at) {
  return {.tag = *sfnt::readU32(table, at),
          .min = readFixed(table, at + 4),
          .defaultValue = readFixed(table, at + 8),
          .max = readFixed(table, at + 12),
          .hidden = (*sfnt::readU16(table, at + 16) & kHiddenAxisFlag) != 0,
          .nameId = *sfnt::readU16(table, at + 18)};
}

NamedInstance readInstance(Bytes table, std::size_t at, std::size_t axisCount,
                           bool hasPostScriptName) {
  NamedInstance instance;
  instance.subfamilyNameId = *sfnt::readU16(table, at);
  instance.coordinates.reserve(axisCount);
  std::size_t coordinatesAt = at + kInstanceHeaderSize;
  for (std::size_t axis = 0; axis < axisCount; ++axis) {
    instance.coordinates.push_back(readFixed(table, coordinatesAt + axis * kCoordinateSize));
  }
  if (hasPostScriptName) {
    auto id = *sfnt::readU16(table, coordinatesAt + axisCount * kCoordinateSize);
    if (id != kNoPostScriptName) instance.postScriptNameId = id;
  }
  return instance;
}

}  // namespace

Variations readVariations(Bytes fvar) {
  auto major = sfnt::readU16(fvar, 0);
  auto axesAt = sfnt::readU16(fvar, kAxesOffsetAt);
  auto axisCount = sfnt::readU16(fvar, kAxisCountAt);
  auto axisSize = sfnt::readU16(fvar, kAxisSizeAt);
  auto instanceCount = sfnt::readU16(fvar, kInstanceCountAt);
  auto instanceSize = sfnt::readU16(fvar, kInstanceSizeAt);
  if (!instanceSize || *major != kMajorVersion || *axisSize < kAxisRecordSize) return {};

  // Every record read lies wholly inside the table, so the work is bounded by its length.
  Variations variations;
  for (std::size_t i = 0; i < *axisCount; ++i) {
    std::size_t at = *axesAt + i * std::size_t{*axisSize};
    if (!recordInside(fvar, at, kAxisRecordSize)) break;
    variations.axes.push_back(readAxis(fvar, at));
  }
  // Instances give a coordinate for every axis; with axes missing, or records too short for
  // the coordinates, they cannot be read.
  std::size_t coordinatesSize = std::size_t{*axisCount} * kCoordinateSize;
  if (variations.axes.size() < *axisCount || *instanceSize < kInstanceHeaderSize + coordinatesSize)
    return variations;
  bool hasPostScriptName = *instanceSize >= kInstanceHeaderSize + coordinatesSize + 2;
  std::size_t instancesAt = *axesAt + std::size_t{*axisCount} * *axisSize;
  std::size_t readSize = kInstanceHeaderSize + coordinatesSize + (hasPostScriptName ? 2 : 0);
  for (std::size_t i = 0; i < *instanceCount; ++i) {
    std::size_t at = instancesAt + i * std::size_t{*instanceSize};
    if (!recordInside(fvar, at, readSize)) break;
    variations.instances.push_back(readInstance(fvar, at, *axisCount, hasPostScriptName));
  }
  return variations;
}

}  // namespace vlet::details
