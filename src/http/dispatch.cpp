// Route lookup for one request target, and the answers the server gives on its own.
#include "http/dispatch.h"

#include <string>

#include "http/path_cleaning.h"

namespace vlet::http {
namespace {

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

std::string htmlEscape(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&#34;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Only GET and HEAD get the small HTML page; other methods get the bare redirect.
Response movedPermanently(std::string location, std::string_view method) {
  Response answer;
  answer.status = 301;
  if (method == "GET" || method == "HEAD") {
    answer.set("Content-Type", "text/html; charset=utf-8");
    answer.body = "<a href=\"" + htmlEscape(location) + "\">Moved Permanently</a>.\n\n";
  }
  answer.set("Location", std::move(location));
  return answer;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The path-and-query part of a target; empty when the target is in neither origin nor
// absolute form.
std::string_view pathAndQuery(std::string_view target) {
  if (target.starts_with('/')) return target;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (!startsWithNoCase(target, scheme)) continue;
    std::string_view rest = target.substr(scheme.size());
    std::size_t slash = rest.find_first_of("/?");
    if (slash == std::string_view::npos) return "/";
    if (rest[slash] == '?') return {};  // "http://host?x" has no path to route
    return rest.substr(slash);
  }
  return {};
}

Dispatch rejected() {
  Dispatch result;
  result.answer = plainStatus(400, "Bad Request");
  result.closeAfter = true;
  return result;
}

}  // namespace

Response notFound() {
  Response answer;
  answer.status = 404;
  answer.set("Content-Type", std::string(kPlainText));
  answer.set("X-Content-Type-Options", "nosniff");
  answer.body = "404 page not found\n";
  return answer;
}

Response plainStatus(unsigned status, std::string_view reason) {
  Response answer;
  answer.status = status;
  answer.set("Content-Type", std::string(kPlainText));
  answer.body = std::to_string(status) + " " + std::string(reason);
  return answer;
}

Dispatch dispatch(const RouteTable& routes, std::string_view method, std::string_view target) {
  std::string_view rest = pathAndQuery(target);
  if (rest.empty()) return rejected();
  Dispatch result;
  std::size_t mark = rest.find('?');
  auto path = decodePath(rest.substr(0, mark));
  if (!path) return rejected();
  result.request.method = std::string(method);
  result.request.path = std::move(*path);
  if (mark != std::string_view::npos) result.request.rawQuery = std::string(rest.substr(mark + 1));

  if (!isCleanRequestPath(result.request.path)) {
    std::string location = escapePath(cleanRequestPath(result.request.path));
    if (!result.request.rawQuery.empty()) location += "?" + result.request.rawQuery;
    result.answer = movedPermanently(std::move(location), method);
    return result;
  }
  result.route = routes.find(result.request.path);
  if (result.route == nullptr) result.answer = notFound();
  return result;
}

}  // namespace vlet::http
