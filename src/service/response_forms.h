// What every handler's answer shares: the cross-origin header set on success, the JSON
// content type, and the plain-text error form used for every failure.
#pragma once

#include <string_view>

#include "http/message.h"

namespace vlet {

inline constexpr std::string_view serviceVersion = "v1.0.2";
inline constexpr std::string_view kJsonContentType = "application/json;charset=UTF-8";

// Adds the four cross-origin headers, in their fixed order.
void addCommonHeaders(http::Response& response);

// Turns the response into the error form: status 500, plain text, the message and a line
// feed as the body, and none of the success headers.
void writeError(http::Response& response, std::string_view message);

}  // namespace vlet
