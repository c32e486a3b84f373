#include "service/response_forms.h"

#include <string>

#include "service/content_disposition.h"

namespace vlet {

void addCommonHeaders(http::Response& response) {
  response.headers.reserve(response.headers.size() + 5);  // these four and a content type
  response.set("Access-Control-Allow-Origin", "*");
  response.set("Access-Control-Allow-Headers",
               "Content-Type,AccessToken,X-CSRF-Token, Authorization, Token");
  response.set("Access-Control-Allow-Credentials", "true");
  response.set("Access-Control-Allow-Methods", "GET, OPTIONS");
}

void writeError(http::Response& response, std::string_view message) {
  response = http::Response{};
  response.status = 500;
  response.set("Content-Type", "text/plain; charset=utf-8");
  response.set("X-Content-Type-Options", "nosniff");
  response.body = std::string(message) + "\n";
}

void writeFileDownload(http::Response& response, File file, const std::string& path,
                       const std::string& downloadName,
                       std::span<const std::byte, http::kSniffLength> head) {
  auto size = file.size();
  if (!size) return writeError(response, "stat " + path + ": " + size.error().text);

  addCommonHeaders(response);
  response.set("Content-Disposition", attachmentDisposition(downloadName));
  response.set("Content-Type", http::sniffContentType(head));
  response.set("Content-Length", std::to_string(*size));
  // The server streams the body from the file's first byte, whatever the read position.
  response.file = http::FileBody{std::move(file), *size, {}, {}};
}

}  // namespace vlet
