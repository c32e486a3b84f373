// The "/font/details" endpoint: what a font menu needs to know of one installed face (its
// names, axes and instances, features, scripts and coverage), found by its PostScript name,
// inside the file that fn names when it is given.
#pragma once

#include "catalog/font_catalog.h"
#include "http/message.h"

namespace vlet {

void getFontDetails(const catalog::FontCatalog& fonts, http::Response& response,
                    const http::Request& request);

}  // namespace vlet
