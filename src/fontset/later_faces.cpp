// Two faces that name the same offset table read the same bytes, so only the first of them is
// opened: a collection may list one table tens of thousands of times.
#include "fontset/later_faces.h"

#include <algorithm>
#include <unordered_map>

#include "sfnt/layout.h"

namespace vlet::fontset {
namespace {

void readCollectionFaces(Bytes collection, std::int32_t readable, FontFaces& faces,
                         const FaceReader& readFace) {
  // By offset table, the index of the first face that names it. The first face opened, so
  // the header's list is all there.
  std::unordered_map<std::uint32_t, std::size_t> firstFaceOfTable;
  firstFaceOfTable.emplace(sfnt::offsetTableOf(collection, 0).value_or(0), 0);
  for (std::int32_t index = 1; index < readable; ++index) {
    const std::optional<std::uint32_t> table = sfnt::offsetTableOf(collection, index);
    std::optional<FaceMetadata> face;
    if (table) {
      auto [named, isNew] = firstFaceOfTable.try_emplace(*table, index);
      face = isNew ? readFace(index) : faces.faces[named->second];
    }
    if (!face) {
      faces.stoppedAtDamagedFace = true;
      return;
    }
    faces.faces.push_back(std::move(*face));
  }
}

void readOtherFaces(std::int32_t readable, FontFaces& faces, const FaceReader& readFace) {
  for (std::int32_t index = 1; index < readable; ++index) {
    std::optional<FaceMetadata> face = readFace(index);
    if (!face) {
      faces.stoppedAtDamagedFace = true;
      return;
    }
    faces.faces.push_back(std::move(*face));
  }
}

}  // namespace

void readLaterFaces(Bytes font, FontFaces& faces, const FaceReader& readFace) {
  const std::int32_t readable = std::min(faces.faceCount, kMaxFaceIndex + 1);
  if (sfnt::isCollection(font)) {
    readCollectionFaces(font, readable, faces, readFace);
  } else {
    readOtherFaces(readable, faces, readFace);
  }
}

}  // namespace vlet::fontset
