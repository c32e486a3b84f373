// Reading a collection header, whose every number is untrusted.
#include "fontset/collection_header.h"

namespace vlet::fontset {
namespace {

constexpr std::uint32_t kCollectionTag = 0x74746366;  // 'ttcf'

}  // namespace

bool isCollection(Bytes font) { return readU32(font, 0) == kCollectionTag; }

std::optional<std::uint32_t> offsetTableOf(Bytes collection, std::uint32_t index) {
  return readU32(collection, kCollectionOffsetTablesAt + 4 * std::size_t{index});
}

}  // namespace vlet::fontset
