// The "/font/list" endpoint: every installed face, read afresh on each request.
#pragma once

#include "http/message.h"

namespace vlet {

void listFontInfo(http::Response& response, const http::Request& request);

}  // namespace vlet
