// OS/2 fields as the OpenType 'OS/2' chapter lays them out.
#include "face_details/os2_table.h"

#include <cstdint>

namespace vlet::details {
namespace {

constexpr std::size_t kFsTypeAt = 8;
constexpr std::size_t kVendorAt = 58;
constexpr std::size_t kVendorSize = 4;

// fsType's usage permissions (bits 0 to 3; bit 0 is reserved).
constexpr std::uint16_t kRestrictedLicense = 0x0002;
constexpr std::uint16_t kPreviewPrintEmbedding = 0x0004;
constexpr std::uint16_t kEditableEmbedding = 0x0008;

}  // namespace

std::optional<std::string> vendorOf(Bytes os2) {
  if (os2.size() < kVendorAt + kVendorSize) return std::nullopt;
  std::string vendor(reinterpret_cast<const char*>(os2.data() + kVendorAt), kVendorSize);
  while (!vendor.empty() && (vendor.back() == ' ' || vendor.back() == '\0')) vendor.pop_back();
  return vendor;
}

std::optional<std::string_view> embeddingOf(Bytes os2) {
  auto fsType = sfnt::readU16(os2, kFsTypeAt);
  if (!fsType) return std::nullopt;
  // A valid font sets at most one of bits 1 to 3; where an older one sets more, the least
  // restrictive licence granted takes precedence: editable over preview & print over
  // restricted. None of them set (bit 0 alone is reserved and grants nothing) is installable.
  if (*fsType & kEditableEmbedding) return "editable";
  if (*fsType & kPreviewPrintEmbedding) return "preview-print";
  if (*fsType & kRestrictedLicense) return "restricted";
  return "installable";
}

}  // namespace vlet::details
