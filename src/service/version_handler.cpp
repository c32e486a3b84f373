#include "service/version_handler.h"

#include "font_records/json_string.h"
#include "service/conventions.h"

namespace vlet {

void getVersion(http::Response& response, const http::Request& request,
                const SignContext& signing) {
  if (auto signedOk = verifySignature(request, signing); !signedOk)
    return writeError(response, signedOk.error().text);
  addCommonHeaders(response);
  response.set("Content-Type", std::string(kJsonContentType));
  response.body = records::jsonString(serviceVersion);
}

}  // namespace vlet
