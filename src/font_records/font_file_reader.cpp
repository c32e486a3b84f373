// Font file reading. Every set, face and string from the font library stays held until the
// file is done and is then released last obtained first, through the library that handed it
// out; the owners below give that order by being declared in the order of acquisition.
#include "font_records/font_file_reader.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "font_records/font_file_view.h"
#include "font_records/style_names.h"

namespace vlet::records {
namespace {

// Gives an object back to the library it came from, with the free function for its kind.
struct ReleaseTo {
  const FontLibrary* library;
  void operator()(FontSetHandle set) const { library->freeFontSet(library->context, set); }
  void operator()(TypefaceHandle face) const { library->freeTypeface(library->context, face); }
  void operator()(char* text) const { library->freeString(library->context, text); }
};

using FontSetOwner = std::unique_ptr<FontSet, ReleaseTo>;
using TypefaceOwner = std::unique_ptr<Typeface, ReleaseTo>;
using FontStringOwner = std::unique_ptr<char, ReleaseTo>;

// The objects of one face, in acquisition order; members are destroyed in reverse, so the
// family name goes first, then the PostScript name, then the typeface.
struct HeldFace {
  explicit HeldFace(const FontLibrary& library)
      : typeface(nullptr, ReleaseTo{&library}),
        postScript(nullptr, ReleaseTo{&library}),
        family(nullptr, ReleaseTo{&library}) {}
  TypefaceOwner typeface;
  FontStringOwner postScript;
  FontStringOwner family;
};

// The faces of one file, released last reached first. A plain vector does not promise an
// order for destroying its elements, so the destructor pops them from the back.
class HeldFaces {
 public:
  HeldFaces() = default;
  HeldFaces(const HeldFaces&) = delete;
  HeldFaces& operator=(const HeldFaces&) = delete;
  ~HeldFaces() {
    while (!faces_.empty()) faces_.pop_back();
  }
  HeldFace& add(const FontLibrary& library) { return faces_.emplace_back(library); }

 private:
  std::vector<HeldFace> faces_;
};

// What follows the last slash or backslash; without either, a drive prefix such as "C:" is
// not part of the name.
std::string_view fileNameOf(std::string_view path) {
  std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string_view::npos) return path.substr(separator + 1);
  bool drivePrefix = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drivePrefix) return path.substr(2);
  return path;
}

// Obtains face index of set into held and builds its record from it.
Result<std::shared_ptr<FontRecord>> readFace(const FontLibrary& library, FontSetHandle set,
                                             std::uint64_t index, HeldFace& held,
                                             std::string_view path, std::string_view fileName) {
  held.typeface.reset(library.getTypeface(library.context, set, index));
  if (!held.typeface) return fail("sk get font face return nil");
  held.postScript.reset(library.getFontPostscriptName(library.context, held.typeface.get()));
  if (!held.postScript) return fail("sk get font postscript name return nil");
  std::string postScript = held.postScript.get();
  held.family.reset(library.getFontFamilyName(library.context, held.typeface.get()));
  if (!held.family) return fail("sk get font family name return nil");
  std::string family = held.family.get();

  FontWeight weight{library.getFontWeight(library.context, held.typeface.get())};
  FontStretch width{library.getFontWidth(library.context, held.typeface.get())};
  FontSlant slant{library.getFontItalic(library.context, held.typeface.get())};
  StyleNames names = makeStyleNames(postScript, fileName, family, width, weight, slant);

  auto record = std::make_shared<FontRecord>();
  record->PostScript = std::move(postScript);
  record->FileName = std::string(fileName);
  record->FontName = std::move(names.FontName);
  record->FamilyName = std::move(family);
  record->Stretch = width;
  record->Weight = weight;
  record->Slant = slant;
  record->Style = std::move(names.Style);
  record->Path = std::string(path);
  record->FallbackStyle = std::move(names.FallbackStyle);
  record->FaceIndex = static_cast<std::uint32_t>(index);
  return record;
}

}  // namespace

Result<void> readFontBytes(const FontLibrary& library, std::string_view path,
                           std::span<const std::byte> bytes, FontFamilyTable& table) {
  // An empty buffer has no first byte to hand to the library; such a file holds no font.
  if (bytes.empty()) return fail("open font " + std::string(path) + ": file is empty");
  std::string_view fileName = fileNameOf(path);

  FontSetOwner set{library.openFontSet(library.context, bytes.data(), bytes.size()),
                   ReleaseTo{&library}};
  if (!set) return fail("sk open font return nil");
  std::int32_t count = library.getTypefaceCount(library.context, set.get());
  if (count == 0) return fail("sk get font count return 0");

  HeldFaces faces;
  for (std::int32_t i = 0; i < count; ++i) {
    auto record = readFace(library, set.get(), static_cast<std::uint64_t>(i), faces.add(library),
                           path, fileName);
    if (!record) return propagate(record);
    fileFace(table, std::move(*record));
  }
  return {};
}

Result<void> readFontFile(const FontLibrary& library, const std::string& path,
                          FontFamilyTable& table) {
  // Faces are filed into a table of this file first, so that a file that changes under the
  // reader in a way that could mislead it (see viewFontFile) files nothing.
  FontFamilyTable faces;
  Result<void> result;
  auto viewed = viewFontFile(path, [&](std::span<const std::byte> bytes) {
    result = readFontBytes(library, path, bytes, faces);
  });
  if (!viewed) return propagate(viewed);
  for (auto& [familyName, family] : faces)
    for (auto& [postScript, record] : family) fileFace(table, std::move(record));
  return result;
}

}  // namespace vlet::records
