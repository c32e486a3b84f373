// The eleven exported functions over our two handle types. openFontSet reads everything the
// other functions report while the caller's bytes are valid, with a FreeType instance that
// lives only for that call; a set then holds plain data, which its faces share.
#pragma GCC visibility push(default)
#include "fontset/fontset.h"
#pragma GCC visibility pop

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "fontset/face_metadata.h"
#include "fontset/freetype_handles.h"

namespace vlet::fontset {

// What a set knows of its faces: one entry per face index that can be asked for, empty where
// the face cannot be opened. Faces hold it too, so it outlives every face pointing into it
// whatever order the caller releases them in.
struct SetData {
  std::vector<std::optional<FaceMetadata>> faces;
};

namespace {

// FreeType takes a font's size as a signed long.
constexpr std::uint64_t kMaxFontBytes = std::numeric_limits<FT_Long>::max();
// FreeType keeps the face index in the low 16 bits of its index argument, so no face beyond
// this index can be opened whatever the file claims.
constexpr std::int32_t kMaxFaceIndex = 0xFFFF;

char* copyToC(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  auto* copy = static_cast<char*>(std::malloc(text->size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text->data(), text->size());
  copy[text->size()] = '\0';
  return copy;
}

std::optional<FaceMetadata> readFace(FT_Library library, Bytes bytes, FT_Long index) {
  FaceHandle face = openSfntFace(library, bytes, index);
  if (!face) return std::nullopt;
  return readFaceMetadata(face.get());
}

}  // namespace
}  // namespace vlet::fontset

struct GoFontSet {
  std::shared_ptr<const vlet::fontset::SetData> data;
  std::int32_t faceCount;
};

struct GoTypeface {
  std::shared_ptr<const vlet::fontset::SetData> data;
  const vlet::fontset::FaceMetadata* metadata;
};

using namespace vlet::fontset;

// Allocation failures are the only exceptions here; none may leave a C function.

GoFontSetPtr openFontSet(const void* bytes, uint64_t size) try {
  if (bytes == nullptr || size == 0 || size > kMaxFontBytes) return nullptr;
  const Bytes font(static_cast<const std::uint8_t*>(bytes), size);
  LibraryHandle library = newLibrary();
  if (!library) return nullptr;
  // The first face must open for the file to count as a font; it also tells the face count.
  FaceHandle first = openSfntFace(library.get(), font, 0);
  if (!first || first->num_faces <= 0) return nullptr;
  auto count = static_cast<std::int32_t>(
      std::min<FT_Long>(first->num_faces, std::numeric_limits<std::int32_t>::max()));
  auto data = std::make_shared<SetData>();
  data->faces.reserve(std::min(count, kMaxFaceIndex + 1));
  data->faces.emplace_back(readFaceMetadata(first.get()));
  first.reset();
  for (std::int32_t index = 1; index < count && index <= kMaxFaceIndex; ++index) {
    data->faces.push_back(readFace(library.get(), font, index));
  }
  return new GoFontSet{std::move(data), count};
} catch (...) {
  return nullptr;
}

int32_t getTypefaceCount(GoFontSetPtr set) { return set->faceCount; }

GoTypefacePtr getTypeface(GoFontSetPtr set, uint64_t index) try {
  if (index >= set->data->faces.size() || !set->data->faces[index]) return nullptr;
  return new GoTypeface{set->data, &*set->data->faces[index]};
} catch (...) {
  return nullptr;
}

char* getFontPostscriptName(GoTypefacePtr face) { return copyToC(face->metadata->postScriptName); }

char* getFontFamilyName(GoTypefacePtr face) { return copyToC(face->metadata->familyName); }

int32_t getFontWeight(GoTypefacePtr face) { return face->metadata->weight; }

int32_t getFontWidth(GoTypefacePtr face) { return face->metadata->width; }

int32_t getFontItalic(GoTypefacePtr face) { return face->metadata->slant; }

void freeString(char* text) { std::free(text); }

void freeTypeface(GoTypefacePtr face) { delete face; }

void freeFontSet(GoFontSetPtr set) { delete set; }
