// Move-only owners for what the font library hands out, for C++ code that links the library
// and calls its functions by name (its own tests, the bench): each releases its handle with
// the matching free function when it goes. Declared in the order of acquisition, they release
// strings before their face and faces before their set.
#pragma once

#include <memory>

#include "fontset/fontset.h"

namespace vlet {

struct FontSetRelease {
  void operator()(FontSetHandle set) const { freeFontSet(set); }
};
struct TypefaceRelease {
  void operator()(TypefaceHandle face) const { freeTypeface(face); }
};
struct FontStringRelease {
  void operator()(char* text) const { freeString(text); }
};

using FontSetOwner = std::unique_ptr<FontSet, FontSetRelease>;
using TypefaceOwner = std::unique_ptr<Typeface, TypefaceRelease>;
using FontStringOwner = std::unique_ptr<char, FontStringRelease>;

}  // namespace vlet
