// Reading faces through FreeType, with the calling thread's FreeType instance; every face is
// closed before returning, so what a call hands back is plain data. Faces are opened from the bytes
// as they are, except the later faces of a collection with a long list of faces
// (font_faces_posix.h).
#include "fontset/font_faces_posix.h"

#include <algorithm>
#include <limits>

#include "fontset/face_directory.h"
#include "fontset/face_view.h"
#include "fontset/freetype_handles.h"
#include "fontset/later_faces.h"

namespace vlet::fontset {
namespace {

FaceMetadata readOpenFace(FT_Face face) {
  return readFaceMetadata([face](std::uint32_t tag) { return loadTable(face, tag); });
}

std::optional<FaceMetadata> readWholeFace(FT_Library library, Bytes font, FT_Long index) {
  FaceHandle face = openSfntFace(library, font, index);
  if (!face) return std::nullopt;
  return readOpenFace(face.get());
}

// The face whose offset table starts at tableOffset, through a view of that face alone; adds
// what FreeType read to bytesRead.
std::optional<FaceMetadata> readViewedFace(FT_Library library, Bytes collection,
                                           std::uint32_t tableOffset, std::uint64_t& bytesRead) {
  FaceView view(collection, tableOffset);
  std::optional<FaceMetadata> metadata;
  if (FaceHandle face = openSfntFace(library, view.stream(), 0)) {
    metadata = readOpenFace(face.get());
  }
  bytesRead += view.bytesRead();
  return metadata;
}

// Which faces open is decided by the rule every host shares; FreeType, which the rule follows,
// only reads them.
bool opensByOurRule(Bytes font, std::int32_t index) {
  const std::optional<std::uint32_t> offsetTable = offsetTableOfFace(font, index);
  return offsetTable && faceOpens(font, *offsetTable);
}

bool readsFacesThroughViews(Bytes collection) {
  return sfnt::collectionFaceCount(collection).value_or(0) > kMaxFacesOpenedWhole;
}

// Face index of font; a later face of a collection through a view when the collection lists
// many faces, adding what FreeType read through it to viewBytesRead.
std::optional<FaceMetadata> readFace(FT_Library library, Bytes font, std::int32_t index,
                                     std::uint64_t& viewBytesRead) {
  if (!opensByOurRule(font, index)) return std::nullopt;
  if (index == 0 || !sfnt::isCollection(font)) return readWholeFace(library, font, index);
  const std::optional<std::uint32_t> table =
      sfnt::offsetTableOf(font, static_cast<std::uint32_t>(index));
  if (!table) return std::nullopt;
  if (!readsFacesThroughViews(font)) return readWholeFace(library, font, index);
  return readViewedFace(library, font, *table, viewBytesRead);
}

}  // namespace

std::optional<FontFaces> readFontFaces(Bytes font, std::uint64_t& viewBytesRead) {
  FT_Library library = threadLibrary();
  if (library == nullptr) return std::nullopt;
  // The first face must open for the file to count as a font; it also tells the face count.
  // FreeType reads the whole of a collection's header here, once.
  if (!opensByOurRule(font, 0)) return std::nullopt;
  FaceHandle first = openSfntFace(library, font, 0);
  if (!first || first->num_faces <= 0) return std::nullopt;
  FontFaces faces;
  faces.faceCount = static_cast<std::int32_t>(
      std::min<FT_Long>(first->num_faces, std::numeric_limits<std::int32_t>::max()));
  faces.faces.push_back(readOpenFace(first.get()));
  first.reset();
  readLaterFaces(font, faces,
                 [&](std::int32_t index) { return readFace(library, font, index, viewBytesRead); });
  return faces;
}

std::optional<FontFaces> readFontFaces(Bytes font) {
  std::uint64_t viewBytesRead = 0;
  return readFontFaces(font, viewBytesRead);
}

std::optional<FaceMetadata> readFontFace(Bytes font, std::int32_t index) {
  FT_Library library = threadLibrary();
  if (library == nullptr) return std::nullopt;
  std::uint64_t viewBytesRead = 0;
  return readFace(library, font, index, viewBytesRead);
}

}  // namespace vlet::fontset
