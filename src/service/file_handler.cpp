#include "service/file_handler.h"

#include <array>
#include <cstddef>
#include <string>

#include "base/file.h"
#include "http/content_sniffing.h"
#include "http/query_string.h"
#include "service/response_forms.h"

namespace vlet {

void getFontFile(const catalog::FontCatalog& fonts, http::Response& response,
                 const http::Request& request) {
  std::string name = http::Query::parse(request.rawQuery).get("fn");
  if (name.empty()) return writeError(response, "file name can not be empty");

  auto path = fonts.findFontFile(name);
  if (!path) return writeError(response, path.error().text);

  auto file = File::openReadOnly(*path);
  if (!file) return writeError(response, file.error().text);

  // Sniffing always looks at all kSniffLength bytes: a short file is seen with zeros after its
  // end. A file that cannot be read from its start would not be sent whole either.
  std::array<std::byte, http::kSniffLength> head{};
  if (auto read = file->read(head); !read)
    return writeError(response, "read " + *path + ": " + read.error().text);

  writeFileDownload(response, std::move(*file), *path, name, head);
}

}  // namespace vlet
