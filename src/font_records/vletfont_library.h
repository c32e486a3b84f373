// Our own font library, vletfont, as a FontLibrary table. In the service only the font catalog
// includes this (the one code that talks to the font library); the reader and its tests see
// the table type alone, and the part-reading check holds our library to itself.
#pragma once

#include "font_records/font_library.h"

namespace vlet::records {

// The table of vletfont's eleven functions; it lives for the whole program.
const FontLibrary& vletfontLibrary();

}  // namespace vlet::records
