#include "service/route_descriptions.h"

#include <algorithm>
#include <cstddef>

#include "service/startup.h"

namespace vlet {
namespace {

std::string pathWithQuery(const std::string& path, const http::RouteNote& note) {
  return note.query.empty() ? path : path + "?" + note.query;
}

}  // namespace

std::string describeRoutes(const http::RouteTable& routes) {
  std::size_t width = 0;
  for (const auto& [path, route] : routes.all())
    width = std::max(width, pathWithQuery(path, route.note).size());
  std::string text;
  for (const auto& [path, route] : routes.all()) {
    std::string line = "  " + pathWithQuery(path, route.note);
    if (!route.note.answer.empty())
      line += std::string(width + 4 - line.size(), ' ') + route.note.answer;
    text += line + "\n";
  }
  return text;
}

std::string packageDescription(const http::RouteTable& routes) {
  return "Serves the fonts installed on this computer to web pages on the same machine.\n"
         "It answers signed HTTP requests on " +
         std::string(kListenHost) + " only, from pages of any origin:\n" + describeRoutes(routes) +
         "It runs as a systemd user service.\n";
}

}  // namespace vlet
