// The "/font/version" endpoint: the service version as a JSON string.
#pragma once

#include "http/message.h"

namespace vlet {

void getVersion(http::Response& response, const http::Request& request);

}  // namespace vlet
