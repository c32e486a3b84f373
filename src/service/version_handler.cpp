#include "service/version_handler.h"

#include "lib/json.h"
#include "service/conventions.h"

namespace vlet {

void getVersion(http::Response& response, const http::Request& request,
                const SignContext& signing) {
  if (auto signedOk = sign(request, signing); !signedOk)
    return writeError(response, signedOk.error().text);
  addCommonHeaders(response);
  response.set("Content-Type", std::string(kJsonContentType));
  response.body = lib::jsonString(serviceVersion);
}

}  // namespace vlet
