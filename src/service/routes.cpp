#include "service/routes.h"

#include "service/details_handler.h"
#include "service/events_handler.h"
#include "service/face_handler.h"
#include "service/file_handler.h"
#include "service/hello_handler.h"
#include "service/list_handler.h"
#include "service/response_forms.h"
#include "service/version_handler.h"

namespace vlet {

http::RouteTable makeRoutes(const SignContext& signing, const catalog::FontCatalog& fonts) {
  using http::Work;
  // The signature is checked here, once for every route and before anything else: a request
  // that fails it reaches no endpoint, and its answer is the error form with the check's text.
  auto bind = [&signing](http::Handler handler) {
    return [&signing, handler](http::Response& response, const http::Request& request) {
      if (auto verified = verifySignature(request, signing); !verified)
        return writeError(response, verified.error().text);
      handler(response, request);
    };
  };
  // The font endpoints are adapters over the catalog.
  auto over = [&fonts](void (*endpoint)(const catalog::FontCatalog&, http::Response&,
                                        const http::Request&)) {
    return [&fonts, endpoint](http::Response& response, const http::Request& request) {
      endpoint(fonts, response, request);
    };
  };
  http::RouteTable routes;
  // The list, file, face and details endpoints walk directories and read files: they run off the
  // I/O threads so that they never hold up other connections.
  routes.add("/font/list", bind(over(listFontInfo)), Work::kBlocking,
             {"", "the installed fonts with their names and styles"});
  routes.add("/font/file", bind(over(getFontFile)), Work::kBlocking,
             {"fn=NAME", "the bytes of one installed font file"});
  routes.add("/font/face", bind(over(getFontFace)), Work::kBlocking,
             {"ps=POSTSCRIPT[&fn=PATH]", "one installed face as a font file of its own"});
  routes.add(
      "/font/details", bind(over(getFontDetails)), Work::kBlocking,
      {"ps=POSTSCRIPT[&fn=PATH]", "one installed face's names, axes, features and coverage"});
  // Checked once, as the stream opens; the stream then lasts as long as the client stays.
  routes.add("/font/events", bind(fontEventsEndpoint()), Work::kStream,
             {"", "the installed font files' changes, as an event stream"});
  routes.add("/font/version", bind(getVersion), Work::kQuick, {"", "the service's version"});
  routes.add(
      "/font/hello", bind([&signing](http::Response& response, const http::Request& request) {
        proveHello(response, request, signing.key);
      }),
      Work::kQuick, {"n=NONCE", "proof that it holds the key, for the port the request came to"});
  return routes;
}

}  // namespace vlet
