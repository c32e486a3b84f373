// The service's route table: the three endpoints and nothing else (no diagnostic pages,
// which would answer any local page without a signature).
#pragma once

#include <memory>

#include "http/router.h"
#include "signature/signature.h"

namespace vlet {

// The handlers keep a reference to `signing`, which must outlive the table.
http::RouteTable makeRoutes(const SignContext& signing);

}  // namespace vlet
