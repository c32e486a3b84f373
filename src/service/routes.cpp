#include "service/routes.h"

#include "service/file_handler.h"
#include "service/list_handler.h"
#include "service/version_handler.h"

namespace vlet {

http::RouteTable makeRoutes(const SignContext& signing) {
  using http::Work;
  auto bind = [&signing](auto handler) {
    return [&signing, handler](http::Response& response, const http::Request& request) {
      handler(response, request, signing);
    };
  };
  http::RouteTable routes;
  // The list and file endpoints walk directories and read files: they run off the I/O
  // threads so that they never hold up other connections.
  routes.add("/font/list", bind(listFontInfo), Work::Blocking);
  routes.add("/font/file", bind(getFontFile), Work::Blocking);
  routes.add("/font/version", bind(getVersion), Work::Quick);
  return routes;
}

}  // namespace vlet
