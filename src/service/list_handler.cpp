#include "service/list_handler.h"

#include "discovery/font_files.h"
#include "http/freed_memory.h"
#include "service/font_list.h"
#include "service/response_forms.h"

namespace vlet {
namespace {

void answerFontList(http::Response& response) {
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

}  // namespace

void listFontInfo(http::Response& response, const http::Request& /*request*/) {
  answerFontList(response);
  // A list leaves a table per file and their merge freed behind, most of it on the reading
  // threads' heaps, which would keep the process at the size of its largest list.
  http::returnFreedMemory();
}

}  // namespace vlet
