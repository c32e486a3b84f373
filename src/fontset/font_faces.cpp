// Each call starts a FreeType instance of its own and ends it before returning, so what it
// hands back is plain data.
#include "fontset/font_faces.h"

#include <algorithm>
#include <limits>

#include "fontset/face_view.h"
#include "fontset/freetype_handles.h"

namespace vlet::fontset {
namespace {

// The first four bytes of a font collection: 'ttcf'.
constexpr std::uint32_t kCollectionTag = 0x74746366;

bool isCollection(Bytes font) { return readU32(font, 0) == kCollectionTag; }

std::optional<FaceMetadata> readFace(FT_Library library, Bytes font, FT_Long index) {
  FaceHandle face = openSfntFace(library, font, index);
  if (!face) return std::nullopt;
  return readFaceMetadata(face.get());
}

// Face index of a collection, through a view; adds what FreeType read to bytesRead.
std::optional<FaceMetadata> readCollectionFace(FT_Library library, Bytes font, FT_Long index,
                                               std::uint64_t& bytesRead) {
  FaceView view(font);
  std::optional<FaceMetadata> metadata;
  if (FaceHandle face = openSfntFace(library, view.stream(), index)) {
    metadata = readFaceMetadata(face.get());
  }
  bytesRead += view.bytesRead();
  return metadata;
}

// Reads faces 1 onwards into faces, up to the first that cannot be opened.
void readOtherFaces(FT_Library library, Bytes font, FontFaces& faces) {
  const std::int32_t readable = std::min(faces.faceCount, kMaxFaceIndex + 1);
  for (std::int32_t index = 1; index < readable; ++index) {
    std::optional<FaceMetadata> face =
        isCollection(font) ? readCollectionFace(library, font, index, faces.viewBytesRead)
                           : readFace(library, font, index);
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
  FaceHandle first = openSfntFace(library.get(), font, 0);
  if (!first || first->num_faces <= 0) return std::nullopt;
  FontFaces faces;
  faces.faceCount = static_cast<std::int32_t>(
      std::min<FT_Long>(first->num_faces, std::numeric_limits<std::int32_t>::max()));
  faces.faces.push_back(readFaceMetadata(first.get()));
  first.reset();
  readOtherFaces(library.get(), font, faces);
  return faces;
}

std::optional<FaceMetadata> readFontFace(Bytes font, std::int32_t index) {
  LibraryHandle library = newLibrary();
  if (!library) return std::nullopt;
  if (index == 0 || !isCollection(font)) return readFace(library.get(), font, index);
  std::uint64_t bytesRead = 0;
  return readCollectionFace(library.get(), font, index, bytesRead);
}

}  // namespace vlet::fontset
