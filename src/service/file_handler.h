// The "/font/file" endpoint: one installed font file, found by name, as a download.
#pragma once

#include "http/message.h"

namespace vlet {

void getFontFile(http::Response& response, const http::Request& request);

}  // namespace vlet
