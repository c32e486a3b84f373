// Our own font library, vletfont, as a FontLibrary table. Only programs that link vletfont
// include this; the reader and its tests see the table type alone.
#pragma once

#include "font_records/font_library.h"

namespace vlet::records {

// The table of vletfont's eleven functions; it lives for the whole program.
const FontLibrary& vletfontLibrary();

}  // namespace vlet::records
