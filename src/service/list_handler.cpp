#include "service/list_handler.h"

#include "http/freed_memory.h"
#include "service/response_forms.h"

namespace vlet {

void listFontInfo(const catalog::FontCatalog& fonts, http::Response& response,
                  const http::Request& /*request*/) {
  auto list = fonts.listJson();
  // A list leaves a table per file and their merge freed behind, most of it on the reading
  // threads' heaps, which would keep the process at the size of its largest list.
  http::returnFreedMemory();
  if (!list) return writeError(response, list.error().text);

  addCommonHeaders(response);
  response.set("Content-Type", std::string(kJsonContentType));
  response.body = std::move(*list);
}

}  // namespace vlet
