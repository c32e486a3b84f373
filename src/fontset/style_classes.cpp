// Style classes from the OS/2 and head tables, following the OpenType field definitions.
#include "fontset/style_classes.h"

#include <optional>

namespace vlet::fontset {
namespace {

// Byte offsets of the fields we read. fsSelection is the last of them and lies inside even
// the shortest (version 0, 68-byte) OS/2 table.
constexpr std::size_t kOs2WeightClass = 4;
constexpr std::size_t kOs2WidthClass = 6;
constexpr std::size_t kOs2FsSelection = 62;
constexpr std::size_t kHeadMacStyle = 44;

constexpr unsigned kOs2ItalicBit = 0;
constexpr unsigned kOs2ObliqueBit = 9;
constexpr unsigned kMacStyleBoldBit = 0;
constexpr unsigned kMacStyleItalicBit = 1;

constexpr std::int32_t kNormalWeight = 400;
constexpr std::int32_t kBoldWeight = 700;
constexpr std::int32_t kNormalWidth = 5;

constexpr std::int32_t kUpright = 0;
constexpr std::int32_t kItalic = 1;
constexpr std::int32_t kOblique = 2;

// An OS/2 field, or nothing when the font has no OS/2 table whole up to fsSelection.
std::optional<std::uint16_t> os2Field(const StyleTables& tables, std::size_t offset) {
  if (!sfnt::readU16(tables.os2, kOs2FsSelection)) return std::nullopt;
  return sfnt::readU16(tables.os2, offset);
}

bool macStyleHas(const StyleTables& tables, unsigned bit) {
  return (sfnt::readU16(tables.head, kHeadMacStyle).value_or(0) >> bit & 1) != 0;
}

}  // namespace

std::int32_t weightClass(const StyleTables& tables) {
  std::uint16_t weight = os2Field(tables, kOs2WeightClass).value_or(0);
  // Some old fonts store the class number 1 to 9 instead of the weight itself.
  if (weight >= 1 && weight <= 9) return weight * 100;
  if (weight != 0) return weight;
  return macStyleHas(tables, kMacStyleBoldBit) ? kBoldWeight : kNormalWeight;
}

std::int32_t widthClass(const StyleTables& tables) {
  std::uint16_t width = os2Field(tables, kOs2WidthClass).value_or(0);
  return width >= 1 && width <= 9 ? width : kNormalWidth;
}

std::int32_t slantClass(const StyleTables& tables) {
  auto selection = os2Field(tables, kOs2FsSelection);
  if (!selection) return macStyleHas(tables, kMacStyleItalicBit) ? kItalic : kUpright;
  if (*selection >> kOs2ObliqueBit & 1) return kOblique;
  if (*selection >> kOs2ItalicBit & 1) return kItalic;
  return kUpright;
}

}  // namespace vlet::fontset
