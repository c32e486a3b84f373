#include "service/version_handler.h"

#include "font_records/json_string.h"
#include "release/release.h"
#include "service/response_forms.h"

namespace vlet {

void getVersion(http::Response& response, const http::Request& /*request*/) {
  addCommonHeaders(response);
  response.set("Content-Type", kJsonContentType);
  response.body = records::jsonString(release::kVersion);
}

}  // namespace vlet
