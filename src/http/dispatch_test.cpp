#include "http/dispatch.h"

#include <gtest/gtest.h>

namespace vlet::http {
namespace {

RouteTable sampleRoutes() {
  RouteTable routes;
  routes.add(
      "/font/version", [](Response& r, const Request&) { r.body = "v"; }, Work::kQuick);
  routes.add(
      "/font/list", [](Response& r, const Request&) { r.body = "l"; }, Work::kBlocking);
  return routes;
}

std::string header(const Response& response, std::string_view name) {
  const std::string* value = response.find(name);
  return value ? *value : "<none>";
}

TEST(Dispatch, FindsRoutesByExactDecodedPath) {
  RouteTable routes = sampleRoutes();
  struct Case {
    std::string method, target;
    const Route* route;
    std::string path, rawQuery;
  };
  const Case cases[] = {
      {"GET", "/font/version?t=1&s=x", routes.find("/font/version"), "/font/version", "t=1&s=x"},
      {"POST", "/font/%76ersion", routes.find("/font/version"), "/font/version", ""},
      {"BREW", "/font/list?", routes.find("/font/list"), "/font/list", ""},
      {"GET", "http://127.0.0.1:31248/font/list?a=%zz", routes.find("/font/list"), "/font/list",
       "a=%zz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    Dispatch found = dispatch(routes, c.method, c.target);
    EXPECT_EQ(found.route, c.route);
    EXPECT_EQ(found.request.method, c.method);
    EXPECT_EQ(found.request.path, c.path);
    EXPECT_EQ(found.request.rawQuery, c.rawQuery);
    EXPECT_FALSE(found.closeAfter);
  }
}

TEST(Dispatch, AnswersWithoutAHandler) {
  RouteTable routes = sampleRoutes();
  struct Case {
    std::string method, target;
    unsigned status;
    std::string location, contentType, body;
    bool closeAfter;
  };
  const Case cases[] = {
      {"GET", "/font/versions", 404, "<none>", "text/plain; charset=utf-8", "404 page not found\n",
       false},
      {"GET", "/font/version/", 404, "<none>", "text/plain; charset=utf-8", "404 page not found\n",
       false},
      {"GET", "/font//version?t=1&r=2", 301, "/font/version?t=1&r=2", "text/html; charset=utf-8",
       "<a href=\"/font/version?t=1&amp;r=2\">Moved Permanently</a>.\n\n", false},
      {"HEAD", "/font/./x/../version", 301, "/font/version", "text/html; charset=utf-8",
       "<a href=\"/font/version\">Moved Permanently</a>.\n\n", false},
      {"POST", "/a//b%20c/", 301, "/a/b%20c/", "<none>", "", false},
      {"GET", "/x/..?", 301, "/", "text/html; charset=utf-8",
       "<a href=\"/\">Moved Permanently</a>.\n\n", false},
      {"GET", "//<b>/", 301, "/%3Cb%3E/", "text/html; charset=utf-8",
       "<a href=\"/%3Cb%3E/\">Moved Permanently</a>.\n\n", false},
      {"GET", "/font/%zzversion", 400, "<none>", "text/plain; charset=utf-8", "400 Bad Request",
       true},
      {"GET", "font/version", 400, "<none>", "text/plain; charset=utf-8", "400 Bad Request", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    Dispatch found = dispatch(routes, c.method, c.target);
    EXPECT_EQ(found.route, nullptr);
    EXPECT_EQ(found.answer.status, c.status);
    EXPECT_EQ(header(found.answer, "Location"), c.location);
    EXPECT_EQ(header(found.answer, "Content-Type"), c.contentType);
    EXPECT_EQ(found.answer.body, c.body);
    EXPECT_EQ(found.closeAfter, c.closeAfter);
  }
  EXPECT_EQ(header(notFound(), "X-Content-Type-Options"), "nosniff");
}

TEST(RouteTable, LaterAddReplacesEarlier) {
  RouteTable routes;
  routes.add(
      "/a", [](Response&, const Request&) {}, Work::kQuick);
  routes.add(
      "/a", [](Response&, const Request&) {}, Work::kBlocking);
  ASSERT_NE(routes.find("/a"), nullptr);
  EXPECT_EQ(routes.find("/a")->work, Work::kBlocking);
  EXPECT_EQ(routes.find("/a/"), nullptr);
}

}  // namespace
}  // namespace vlet::http
