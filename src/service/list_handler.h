// The "/font/list" endpoint: every installed face, read afresh on each request.
#pragma once

#include "catalog/font_catalog.h"
#include "http/message.h"

namespace vlet {

void listFontInfo(const catalog::FontCatalog& fonts, http::Response& response,
                  const http::Request& request);

}  // namespace vlet
