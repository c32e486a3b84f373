#include "http/message.h"

#include <gtest/gtest.h>

namespace vlet::http {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Setting fields keeps them in the order they were first set, and a name set again holds one
// field with the last value, in the first one's place.
TEST(Response, SetKeepsOneFieldPerName) {
  struct Case {
    std::string name;
    Fields set;  // set in this order
    Fields fields;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"in the order set",
       {{"B", "2"}, {"A", "1"}, {"C", "3"}},
       {{"B", "2"}, {"A", "1"}, {"C", "3"}}},
      {"same name twice", {{"A", "1"}, {"A", "22"}}, {{"A", "22"}}},
      {"set again keeps its place", {{"A", "1"}, {"B", "2"}, {"A", "3"}}, {{"A", "3"}, {"B", "2"}}},
      {"empty value over a long one",
       {{"X-Long", std::string(100, 'x')}, {"X-Long", ""}},
       {{"X-Long", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Response response;
    for (const auto& [name, value] : c.set) response.set(name, value);
    EXPECT_EQ(response.headers, c.fields);
  }
}

}  // namespace
}  // namespace vlet::http
