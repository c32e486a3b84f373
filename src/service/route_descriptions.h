// What the service serves, in words, made from the route table itself so that the help and the
// package's description name every route the service has and no other.
#pragma once

#include <string>

#include "http/router.h"

namespace vlet {

// One line for each route, in the order of their paths: two spaces, the path with its query
// ("/font/file?fn=NAME"), and the route's note in a column after the longest of them.
std::string describeRoutes(const http::RouteTable& routes);

// The Debian package's long description: what the service is, the routes it answers, and how
// it runs. Lines of at most 80 characters.
std::string packageDescription(const http::RouteTable& routes);

}  // namespace vlet
