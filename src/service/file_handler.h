// The "/font/file" endpoint: one installed font file, found by name, as a download.
#pragma once

#include "catalog/font_catalog.h"
#include "http/message.h"

namespace vlet {

void getFontFile(const catalog::FontCatalog& fonts, http::Response& response,
                 const http::Request& request);

}  // namespace vlet
