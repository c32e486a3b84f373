// What the service's routes answer a request signed with a fixed key at a fixed time, run as
// the server would run them but without a socket. Tests only.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/font_catalog.h"
#include "http/blocking_executor.h"
#include "service/routes.h"
#include "signature/testing/signed_query.h"

namespace vlet::testing_support {

inline constexpr std::int64_t kFixedNow = 1'700'000'000;
inline const SignKey kFixedKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A GET of path, signed for it, with `extra` after the signature's parameters.
inline http::Request signedRequest(const std::string& path, const std::string& extra = "") {
  return http::Request{"GET", path, signedQuery(path, kFixedKey, kFixedNow) + extra};
}

// What the route of request.path answers.
inline http::Response routeAnswer(const http::Request& request) {
  static const SignContext signing{kFixedKey, [] { return kFixedNow; }};
  static http::BlockingExecutor readers(2, 2);
  static const catalog::FontCatalog fonts(readers);
  static const http::RouteTable routes = makeRoutes(signing, fonts);
  http::Response response;
  routes.find(request.path)->handler(response, request);
  return response;
}

}  // namespace vlet::testing_support
