// Fills the table with vletfont's functions; the one file that names them, and so the one
// that ties a program to that library.
#include "font_records/vletfont_library.h"

namespace vlet::records {

const FontLibrary& vletfontLibrary() {
  static constexpr FontLibrary kVletfont{
      .openFontSet = &::openFontSet,
      .getTypefaceCount = &::getTypefaceCount,
      .getTypeface = &::getTypeface,
      .getFontPostscriptName = &::getFontPostscriptName,
      .getFontFamilyName = &::getFontFamilyName,
      .getFontWeight = &::getFontWeight,
      .getFontWidth = &::getFontWidth,
      .getFontItalic = &::getFontItalic,
      .freeString = &::freeString,
      .freeTypeface = &::freeTypeface,
      .freeFontSet = &::freeFontSet,
  };
  return kVletfont;
}

}  // namespace vlet::records
