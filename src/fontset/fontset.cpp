// The eleven exported functions over our two handle types. openFontSet reads everything the
// other functions report while the caller's bytes are valid, with a font engine instance
// (FreeType's or DirectWrite's) of the calling thread, so sets and faces hold plain data.
#pragma GCC visibility push(default)
#include "fontset/fontset.h"
#pragma GCC visibility pop

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fontset/font_faces.h"

struct FontSet {
  std::int32_t faceCount;
  // The faces read at opening, from index 0 up to, not including, the first that cannot be
  // opened.
  std::vector<vlet::fontset::FaceMetadata> faces;
  // A copy of the font, kept only when faces ends before the last face that can be asked for;
  // those later faces are read from it on demand.
  std::vector<std::uint8_t> bytes;
};

struct Typeface {
  vlet::fontset::FaceMetadata metadata;
};

namespace vlet::fontset {
namespace {

char* copyToC(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  auto* copy = static_cast<char*>(std::malloc(text->size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text->data(), text->size());
  copy[text->size()] = '\0';
  return copy;
}

}  // namespace
}  // namespace vlet::fontset

using namespace vlet::fontset;

// Allocation failures are the only exceptions here; none may leave a C function.

FontSetHandle openFontSet(const void* bytes, uint64_t size) try {
  if (bytes == nullptr || size == 0 || !std::in_range<std::size_t>(size)) return nullptr;
  const Bytes font(static_cast<const std::uint8_t*>(bytes), size);
  std::optional<FontFaces> faces = readFontFaces(font);
  if (!faces) return nullptr;
  auto set = std::make_unique<FontSet>();
  set->faceCount = faces->faceCount;
  set->faces = std::move(faces->faces);
  // A reader stops at the first damaged face, and a collection may claim tens of thousands of
  // faces; so rather than read the rest of a collection past a damaged face that nobody may
  // ask for, the set keeps a copy of the bytes to read them on demand.
  if (faces->stoppedAtDamagedFace) set->bytes.assign(font.begin(), font.end());
  return set.release();
} catch (...) {
  return nullptr;
}

int32_t getTypefaceCount(FontSetHandle set) { return set->faceCount; }

TypefaceHandle getTypeface(FontSetHandle set, uint64_t index) try {
  if (index >= static_cast<std::uint64_t>(set->faceCount) || index > kMaxFaceIndex) {
    return nullptr;
  }
  if (index < set->faces.size()) return new Typeface{set->faces[index]};
  std::optional<FaceMetadata> face = readFontFace(set->bytes, static_cast<std::int32_t>(index));
  if (!face) return nullptr;
  return new Typeface{std::move(*face)};
} catch (...) {
  return nullptr;
}

char* getFontPostscriptName(TypefaceHandle face) { return copyToC(face->metadata.postScriptName); }

char* getFontFamilyName(TypefaceHandle face) { return copyToC(face->metadata.familyName); }

int32_t getFontWeight(TypefaceHandle face) { return face->metadata.weight; }

int32_t getFontWidth(TypefaceHandle face) { return face->metadata.width; }

int32_t getFontItalic(TypefaceHandle face) { return face->metadata.slant; }

void freeString(char* text) { std::free(text); }

void freeTypeface(TypefaceHandle face) { delete face; }

void freeFontSet(FontSetHandle set) { delete set; }
