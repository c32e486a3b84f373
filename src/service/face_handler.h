// The "/font/face" endpoint: one installed face, found by its PostScript name (inside the file
// that fn names, when it is given), as a font file of its own. A face of a single font file is that
// file; a face inside a collection is cut out of it, since a browser can draw only the first face
// of a collection.
#pragma once

#include "catalog/font_catalog.h"
#include "http/message.h"

namespace vlet {

void getFontFace(const catalog::FontCatalog& fonts, http::Response& response,
                 const http::Request& request);

}  // namespace vlet
