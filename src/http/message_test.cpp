#include "http/message.h"

#include <gtest/gtest.h>

namespace vlet::http {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A recycled response reads as a new one: nothing of the earlier answer shows, whatever the
// next answer sets, and a name set twice still holds one field.
TEST(Response, RecycledReadsAsNew) {
  struct Case {
    std::string name;
    Fields set;  // set in this order after recycling
    Fields fields;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"fewer", {{"Content-Type", "text/plain"}}, {{"Content-Type", "text/plain"}}},
      {"more",
       {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}},
       {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}},
      {"same name twice", {{"A", "1"}, {"A", "22"}}, {{"A", "22"}}},
      {"empty value over a long one", {{"X-Long", ""}}, {{"X-Long", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Response response;
    response.status = 404;
    response.set("X-Long", std::string(100, 'x'));
    response.set("Content-Type", "application/octet-stream");
    response.set("Content-Length", std::string("12345"));
    response.body = "an earlier body";
    response.file = FileBody{File(), 3, {}, {}};
    response.recycle();
    EXPECT_EQ(response.status, 200u);
    EXPECT_TRUE(response.headers.empty());
    EXPECT_TRUE(response.body.empty());
    EXPECT_FALSE(response.file.has_value());
    for (const auto& [name, value] : c.set) response.set(name, value);
    EXPECT_EQ(response.headers, c.fields);
    EXPECT_EQ(response.find("Content-Length"), nullptr);
  }
}

}  // namespace
}  // namespace vlet::http
