// Each call starts a FreeType instance of its own and ends it before returning, so what it
// hands back is plain data.
#include "fontset/font_faces.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "fontset/face_view.h"
#include "fontset/freetype_handles.h"

namespace vlet::fontset {
namespace {

std::optional<FaceMetadata> readFace(FT_Library library, Bytes font, FT_Long index) {
  FaceHandle face = openSfntFace(library, font, index);
  if (!face) return std::nullopt;
  return readFaceMetadata(face.get());
}

// The face whose offset table starts at tableOffset, through a view of that face alone; adds
// what FreeType read to bytesRead.
std::optional<FaceMetadata> readViewedFace(FT_Library library, Bytes collection,
                                           std::uint32_t tableOffset, std::uint64_t& bytesRead) {
  FaceView view(collection, tableOffset);
  std::optional<FaceMetadata> metadata;
  if (FaceHandle face = openSfntFace(library, view.stream(), 0)) {
    metadata = readFaceMetadata(face.get());
  }
  bytesRead += view.bytesRead();
  return metadata;
}

bool readsFacesThroughViews(Bytes collection) {
  return readU32(collection, kCollectionFaceCountAt).value_or(0) > kMaxFacesOpenedWhole;
}

// Face index of collection, whose offset table starts at tableOffset.
std::optional<FaceMetadata> readCollectionFace(FT_Library library, Bytes collection,
                                               std::int32_t index, std::uint32_t tableOffset,
                                               std::uint64_t& viewBytesRead) {
  if (!readsFacesThroughViews(collection)) return readFace(library, collection, index);
  return readViewedFace(library, collection, tableOffset, viewBytesRead);
}

// Reads faces 1 onwards of a collection into faces, up to the first that cannot be opened.
// Two faces that name the same offset table read the same bytes, so a face whose table an
// earlier face named takes that face's record without opening it.
void readCollectionFaces(FT_Library library, Bytes collection, std::int32_t readable,
                         FontFaces& faces) {
  // By offset table, the index of the first face that names it. The first face opened, so
  // the header's list is all there.
  std::unordered_map<std::uint32_t, std::size_t> firstFaceOfTable;
  firstFaceOfTable.emplace(offsetTableOf(collection, 0).value_or(0), 0);
  for (std::int32_t index = 1; index < readable; ++index) {
    const std::optional<std::uint32_t> table = offsetTableOf(collection, index);
    std::optional<FaceMetadata> face;
    if (table) {
      auto [named, isNew] = firstFaceOfTable.try_emplace(*table, index);
      face = isNew ? readCollectionFace(library, collection, index, *table, faces.viewBytesRead)
                   : faces.faces[named->second];
    }
    if (!face) {
      faces.stoppedAtDamagedFace = true;
      return;
    }
    faces.faces.push_back(std::move(*face));
  }
}

// Reads faces 1 onwards of any other font into faces, up to the first that cannot be opened.
void readOtherFaces(FT_Library library, Bytes font, std::int32_t readable, FontFaces& faces) {
  for (std::int32_t index = 1; index < readable; ++index) {
    std::optional<FaceMetadata> face = readFace(library, font, index);
    if (!face) {
      faces.stoppedAtDamagedFace = true;
      return;
    }
    faces.faces.push_back(std::move(*face));
  }
}

}  // namespace

std::optional<FontFaces> readFontFaces(Bytes font) {
  LibraryHandle library = newLibrary();
  if (!library) return std::nullopt;
  // The first face must open for the file to count as a font; it also tells the face count.
  // FreeType reads the whole of a collection's header here, once.
  FaceHandle first = openSfntFace(library.get(), font, 0);
  if (!first || first->num_faces <= 0) return std::nullopt;
  FontFaces faces;
  faces.faceCount = static_cast<std::int32_t>(
      std::min<FT_Long>(first->num_faces, std::numeric_limits<std::int32_t>::max()));
  faces.faces.push_back(readFaceMetadata(first.get()));
  first.reset();
  const std::int32_t readable = std::min(faces.faceCount, kMaxFaceIndex + 1);
  if (isCollection(font)) {
    readCollectionFaces(library.get(), font, readable, faces);
  } else {
    readOtherFaces(library.get(), font, readable, faces);
  }
  return faces;
}

std::optional<FaceMetadata> readFontFace(Bytes font, std::int32_t index) {
  LibraryHandle library = newLibrary();
  if (!library) return std::nullopt;
  if (index == 0 || !isCollection(font)) return readFace(library.get(), font, index);
  std::optional<std::uint32_t> table = offsetTableOf(font, static_cast<std::uint32_t>(index));
  if (!table) return std::nullopt;
  std::uint64_t viewBytesRead = 0;
  return readCollectionFace(library.get(), font, index, *table, viewBytesRead);
}

}  // namespace vlet::fontset
