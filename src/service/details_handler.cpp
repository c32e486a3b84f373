#include "service/details_handler.h"

#include <string>
#include <utility>

#include "http/query_string.h"
#include "service/response_forms.h"

namespace vlet {

void getFontDetails(const catalog::FontCatalog& fonts, http::Response& response,
                    const http::Request& request) {
  const http::Query query = http::Query::parse(request.rawQuery);
  const std::string postScript = query.get("ps");
  if (postScript.empty()) return writeError(response, "face name can not be empty");

  auto details = fonts.detailsJson(postScript, query.get("fn"));
  if (!details) return writeError(response, details.error().text);

  addCommonHeaders(response);
  response.set("Content-Type", std::string(kJsonContentType));
  response.body = std::move(*details);
}

}  // namespace vlet
