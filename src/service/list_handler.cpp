#include "service/list_handler.h"

#include "discovery/font_files.h"
#include "service/response_forms.h"
#include "service/font_list.h"

namespace vlet {

void listFontInfo(http::Response& response, const http::Request& /*request*/) {
  auto files = discovery::listFontFiles();
  if (!files) return writeError(response, files.error().text);
  records::FontFamilyTable table;
  if (auto read = readFontFiles(*files, table); !read)
    return writeError(response, read.error().text);
  std::string body = encodeFontList(resolveStyles(table));

  addCommonHeaders(response);
  response.set("Content-Type", std::string(kJsonContentType));
  response.body = std::move(body);
}

}  // namespace vlet
