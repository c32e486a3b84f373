// What the route table answers for one request target: the route and the request its
// handler sees, or a ready answer when no handler may run (unclean path, unknown path,
// undecodable path). Kept apart from the connection so it can be tested with plain values.
#pragma once

#include <string_view>

#include "http/message.h"
#include "http/router.h"

namespace vlet::http {

struct Dispatch {
  // The route to run with `request`; nullptr when `answer` is the whole response.
  const Route* route = nullptr;
  Request request;
  Response answer;
  // The request cannot be trusted to frame what follows it: close after the answer.
  bool closeAfter = false;
};

// Looks up the route for a request-target in origin form ("/path?query") or absolute form
// ("http://host/path?query"). A path that does not decode, or a target in another form, is
// answered with 400 and closeAfter; a decoded path that differs from its clean form with
// 301 to the clean path (query carried over); a path no route matches with 404.
Dispatch dispatch(const RouteTable& routes, std::string_view method, std::string_view target);

// The 404 answer: "404 page not found" and a line feed, as plain text.
Response notFound();
// A plain-text error answer carrying the status code and its reason phrase, for requests
// the server rejects before any route is looked at (400, 431, 500, 503).
Response plainStatus(unsigned status, std::string_view reason);

}  // namespace vlet::http
