// Reading a collection header, whose every number is untrusted.
#include "fontset/collection_header.h"

namespace vlet::fontset {
namespace {

constexpr std::uint32_t kCollectionTag = 0x74746366;  // 'ttcf'
constexpr std::size_t kLeastBytesPerFace = 4 + 12 + 16;

}  // namespace

bool isCollection(Bytes font) { return readU32(font, 0) == kCollectionTag; }

bool collectionHeaderFits(Bytes collection) {
  const std::uint32_t faces = readU32(collection, kCollectionFaceCountAt).value_or(0);
  return faces > 0 && faces <= collection.size() / kLeastBytesPerFace;
}

std::optional<std::uint32_t> offsetTableOf(Bytes collection, std::uint32_t index) {
  return readU32(collection, kCollectionOffsetTablesAt + 4 * std::size_t{index});
}

}  // namespace vlet::fontset
