// The "/font/face" endpoint: one installed face, found by its PostScript name, as a font file
// of its own. A face of a single font file is that file; a face inside a collection is cut out
// of it, since a browser can draw only the first face of a collection.
#pragma once

#include "http/message.h"

namespace vlet {

void getFontFace(http::Response& response, const http::Request& request);

}  // namespace vlet
