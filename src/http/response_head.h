// The status line and header block the server writes for a response: the handler's fields
// sorted by name and cleaned of line breaks, then the fields the server adds itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "http/message.h"

namespace vlet::http {

struct Framing {
  std::uint64_t contentLength = 0;  // the number of body bytes that follow the head
  bool http10 = false;              // the request was HTTP/1.0
  bool keepAlive = true;            // the connection stays open after this response
  // The body ends when the connection closes (an event stream): no Content-Length at all.
  bool endsWithClose = false;
};

// Formats the head of `response`: the status line in the request's HTTP version, the
// handler's fields in ascending byte order of their names (names that are not HTTP tokens
// are dropped; values pass through sanitizeValue), then "Date" (unless the handler set
// one), then "Content-Length" from `framing`, then "Connection" when the connection's fate
// differs from the version's default, then the blank line. A "Content-Length" the handler
// set keeps its place but always carries framing.contentLength, so there is never a second
// one nor one that disagrees with the body. Statuses that carry no body (1xx, 204, 304)
// get no "Content-Length", nor does a body that ends with the connection.
std::string formatHead(const Response& response, const Framing& framing,
                       std::chrono::system_clock::time_point now);
// The same head, written over `head`: a buffer used again for every answer keeps its room,
// and formatting takes no memory once it has grown to a usual head's size.
void formatHead(std::string& head, const Response& response, const Framing& framing,
                std::chrono::system_clock::time_point now);

// A header value as it may reach the wire: each CR and LF becomes a space, and spaces,
// tabs, CRs and LFs at both ends are dropped.
std::string sanitizeValue(std::string_view value);

// The IMF-fixdate form of RFC 9110, as in "Sun, 06 Nov 1994 08:49:37 GMT".
std::string imfFixdate(std::chrono::system_clock::time_point when);

// Whether a response with this status may carry a body.
bool bodyAllowed(unsigned status);

}  // namespace vlet::http
