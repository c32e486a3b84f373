// The font library as the font file reader sees it: a table of its eleven C functions. The
// reader is handed a table rather than calling the functions by name, so which library serves
// a program is chosen by whoever fills the table (our own in the service, a fake in tests,
// another host's library there), never by the order of the link line.
#pragma once

#include <cstdint>

#include "fontset/fontset.h"

namespace vlet::records {

// Each member has the contract of the C function of the same name in fontset/fontset.h, and
// every member must be set. What the table hands out belongs to the caller, who releases it
// through the same table: strings before their face, faces before their set, never a null
// handle or string. A table holds no state of its own and may be shared by any number of
// threads, each working on sets of its own.
struct FontLibrary {
  FontSetHandle (*openFontSet)(const void* bytes, std::uint64_t size);
  std::int32_t (*getTypefaceCount)(FontSetHandle set);
  TypefaceHandle (*getTypeface)(FontSetHandle set, std::uint64_t index);
  char* (*getFontPostscriptName)(TypefaceHandle face);
  char* (*getFontFamilyName)(TypefaceHandle face);
  std::int32_t (*getFontWeight)(TypefaceHandle face);
  std::int32_t (*getFontWidth)(TypefaceHandle face);
  std::int32_t (*getFontItalic)(TypefaceHandle face);
  void (*freeString)(char* text);
  void (*freeTypeface)(TypefaceHandle face);
  void (*freeFontSet)(FontSetHandle set);
};

}  // namespace vlet::records
