// Fills the table with vletfont's functions; the one file that names them, and so the one
// that ties a program to that library. The exported functions keep their own signatures; each
// member wraps one and drops the context, which vletfont has no use for.
#include "font_records/vletfont_library.h"

namespace vlet::records {

const FontLibrary& vletfontLibrary() {
  static constexpr FontLibrary kVletfont{
      .context = nullptr,
      .openFontSet = [](void*, const void* bytes,
                        std::uint64_t size) { return ::openFontSet(bytes, size); },
      .getTypefaceCount = [](void*, FontSetHandle set) { return ::getTypefaceCount(set); },
      .getTypeface = [](void*, FontSetHandle set,
                        std::uint64_t index) { return ::getTypeface(set, index); },
      .getFontPostscriptName = [](void*,
                                  TypefaceHandle face) { return ::getFontPostscriptName(face); },
      .getFontFamilyName = [](void*, TypefaceHandle face) { return ::getFontFamilyName(face); },
      .getFontWeight = [](void*, TypefaceHandle face) { return ::getFontWeight(face); },
      .getFontWidth = [](void*, TypefaceHandle face) { return ::getFontWidth(face); },
      .getFontItalic = [](void*, TypefaceHandle face) { return ::getFontItalic(face); },
      .freeString = [](void*, char* text) { ::freeString(text); },
      .freeTypeface = [](void*, TypefaceHandle face) { ::freeTypeface(face); },
      .freeFontSet = [](void*, FontSetHandle set) { ::freeFontSet(set); },
  };
  return kVletfont;
}

}  // namespace vlet::records
