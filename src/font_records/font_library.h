// The font library as the font file reader sees it: a table of its eleven C functions. The
// reader is handed a table rather than calling the functions by name, so which library serves
// a program is chosen by whoever fills the table (our own in the service, a fake in tests,
// another host's library there), never by the order of the link line.
#pragma once

#include <cstdint>

#include "fontset/fontset.h"

namespace vlet::records {

// Each member has the contract of the C function of the same name in fontset/fontset.h, and
// every member must be set; each takes the table's context first, as the callbacks of a
// HarfBuzz function table take their user_data. What the table hands out belongs to the
// caller, who releases it through the same table: strings before their face, faces before
// their set, never a null handle or string. A library keeps what state it has behind its
// context; whether the table may be shared by threads is that library's to say (our own
// library's may, each thread working on sets of its own).
struct FontLibrary {
  // Passed back to every member unchanged: where the library behind the table keeps its state
  // (a fake's account). Not owned by the table.
  void* context = nullptr;
  FontSetHandle (*openFontSet)(void* context, const void* bytes, std::uint64_t size);
  std::int32_t (*getTypefaceCount)(void* context, FontSetHandle set);
  TypefaceHandle (*getTypeface)(void* context, FontSetHandle set, std::uint64_t index);
  char* (*getFontPostscriptName)(void* context, TypefaceHandle face);
  char* (*getFontFamilyName)(void* context, TypefaceHandle face);
  std::int32_t (*getFontWeight)(void* context, TypefaceHandle face);
  std::int32_t (*getFontWidth)(void* context, TypefaceHandle face);
  std::int32_t (*getFontItalic)(void* context, TypefaceHandle face);
  void (*freeString)(void* context, char* text);
  void (*freeTypeface)(void* context, TypefaceHandle face);
  void (*freeFontSet)(void* context, FontSetHandle set);
};

}  // namespace vlet::records
