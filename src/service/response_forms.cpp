#include "service/response_forms.h"

#include <string>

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

}  // namespace vlet
