// The eleven exported functions over our two handle types. A set owns a copy of the font
// bytes and a FreeType instance of its own, which its faces share; nothing is global, so
// distinct sets may be used on distinct threads at once.
#pragma GCC visibility push(default)
#include "fontset/fontset.h"
#pragma GCC visibility pop

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontset/cff_name.h"
#include "fontset/freetype_handles.h"
#include "fontset/name_table.h"
#include "fontset/style_classes.h"

// After ft2build.h, which freetype_handles.h includes.
#include FT_TRUETYPE_TAGS_H

namespace vlet::fontset {

// The bytes and the FreeType instance of one set. Faces hold it too, so it outlives every face
// whose data it backs whatever order the caller releases them in.
struct SetData {
  std::vector<std::uint8_t> bytes;
  LibraryHandle library;
};

namespace {

// FreeType takes a font's size as a signed long.
constexpr std::uint64_t kMaxFontBytes = std::numeric_limits<FT_Long>::max();
// FreeType keeps the face index in the low 16 bits of its index argument.
constexpr std::uint64_t kMaxFaceIndex = 0xFFFF;

char* copyToC(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

std::optional<std::string> postScriptName(FT_Face face) {
  std::vector<std::uint8_t> names = loadTable(face, TTAG_name);
  if (auto name = findName(names, kPostScriptNameId)) return name;
  // Without a name record, a CFF-based font still names itself in its CFF table.
  return cffFontName(loadTable(face, TTAG_CFF));
}

std::optional<std::string> familyName(FT_Face face) {
  std::vector<std::uint8_t> names = loadTable(face, TTAG_name);
  if (auto name = findName(names, kTypographicFamilyNameId)) return name;
  return findName(names, kFamilyNameId);
}

template <class Read>
std::int32_t readClass(FT_Face face, Read read) {
  std::vector<std::uint8_t> os2 = loadTable(face, TTAG_OS2);
  std::vector<std::uint8_t> head = loadTable(face, TTAG_head);
  return read(StyleTables{os2, head});
}

}  // namespace
}  // namespace vlet::fontset

struct GoFontSet {
  std::shared_ptr<vlet::fontset::SetData> data;
  std::int32_t faceCount;
};

struct GoTypeface {
  std::shared_ptr<vlet::fontset::SetData> data;
  vlet::fontset::FaceHandle face;
};

using namespace vlet::fontset;

// Allocation failures are the only exceptions here; none may leave a C function.

GoFontSetPtr openFontSet(const void* bytes, uint64_t size) try {
  if (bytes == nullptr || size == 0 || size > kMaxFontBytes) return nullptr;
  auto data = std::make_shared<SetData>();
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  data->bytes.assign(first, first + size);
  data->library = newLibrary();
  if (!data->library) return nullptr;
  // The first face must open for the file to count as a font; it also tells the face count.
  FaceHandle face = openSfntFace(data->library.get(), data->bytes, 0);
  if (!face || face->num_faces <= 0) return nullptr;
  auto count = std::min<FT_Long>(face->num_faces, std::numeric_limits<std::int32_t>::max());
  face.reset();
  return new GoFontSet{std::move(data), static_cast<std::int32_t>(count)};
} catch (...) {
  return nullptr;
}

int32_t getTypefaceCount(GoFontSetPtr set) { return set->faceCount; }

GoTypefacePtr getTypeface(GoFontSetPtr set, uint64_t index) try {
  if (index >= static_cast<std::uint64_t>(set->faceCount) || index > kMaxFaceIndex) {
    return nullptr;
  }
  FaceHandle face =
      openSfntFace(set->data->library.get(), set->data->bytes, static_cast<FT_Long>(index));
  if (!face) return nullptr;
  return new GoTypeface{set->data, std::move(face)};
} catch (...) {
  return nullptr;
}

char* getFontPostscriptName(GoTypefacePtr face) try {
  auto name = postScriptName(face->face.get());
  return name ? copyToC(*name) : nullptr;
} catch (...) {
  return nullptr;
}

char* getFontFamilyName(GoTypefacePtr face) try {
  auto name = familyName(face->face.get());
  return name ? copyToC(*name) : nullptr;
} catch (...) {
  return nullptr;
}

// A table that cannot be read counts as absent. Should memory run out, the normal class is
// the answer, as the caller has no failure value for the classes.
int32_t getFontWeight(GoTypefacePtr face) try {
  return readClass(face->face.get(), weightClass);
} catch (...) {
  return 400;
}

int32_t getFontWidth(GoTypefacePtr face) try {
  return readClass(face->face.get(), widthClass);
} catch (...) {
  return 5;
}

int32_t getFontItalic(GoTypefacePtr face) try {
  return readClass(face->face.get(), slantClass);
} catch (...) {
  return 0;
}

void freeString(char* text) { std::free(text); }

void freeTypeface(GoTypefacePtr face) { delete face; }

void freeFontSet(GoFontSetPtr set) { delete set; }
