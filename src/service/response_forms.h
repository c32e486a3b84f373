// What every handler's answer shares: the cross-origin header set on success, the JSON
// content type, the plain-text error form used for every failure, and a font file sent whole
// as a download.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/file.h"
#include "http/content_sniffing.h"
#include "http/message.h"

namespace vlet {

inline constexpr std::string_view kJsonContentType = "application/json;charset=UTF-8";

// Adds the four cross-origin headers, in their fixed order.
void addCommonHeaders(http::Response& response);

// Turns the response into the error form: status 500, plain text, the message and a line
// feed as the body, and none of the success headers.
void writeError(http::Response& response, std::string_view message);

// Sends the open font file whole as a download named downloadName, its type sniffed from
// `head` (its first bytes, zeros past a short file's end) and streamed from its first byte,
// never held in memory. `path` names the file in the error form when its size cannot be read.
void writeFileDownload(http::Response& response, File file, const std::string& path,
                       const std::string& downloadName,
                       std::span<const std::byte, http::kSniffLength> head);

}  // namespace vlet
