// The service's route table: the endpoints and nothing else (no diagnostic pages, which
// would answer any local page without a signature).
#pragma once

#include <memory>

#include "catalog/font_catalog.h"
#include "http/router.h"
#include "signature/signature.h"

namespace vlet {

// Every route runs the signature check with `signing` first, and its endpoint only for a
// request that passes; the font routes answer from `fonts`. The routes keep references to
// `signing` and `fonts`, which must outlive the table. Each route carries the note that the
// help and the package describe it with.
http::RouteTable makeRoutes(const SignContext& signing, const catalog::FontCatalog& fonts);

}  // namespace vlet
