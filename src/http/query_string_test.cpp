#include "http/query_string.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vlet::http {
namespace {

// findQueryValue answers every case as parse and get do.
TEST(Query, ParseAndGet) {
  struct Case {
    std::string_view raw;
    std::string_view name;
    std::string_view value;
  };
  const Case cases[] = {
      {"", "t", ""},
      {"t=1&r=x", "r", "x"},
      {"t=1;r=x", "r", "x"},
      {"t=1;r=x&s=y", "s", "y"},
      {"r=a+b", "r", "a b"},
      {"r=a%2Bb", "r", "a+b"},
      {"r=%e2%82%ac", "r", "\xE2\x82\xAC"},
      {"r=%00x", "r", std::string_view("\0x", 2)},
      {"%72=named+by+escape", "r", "named by escape"},
      {"r+x=1", "r x", "1"},
      {"t=1&t=2", "t", "1"},
      {"t=&t=2", "t", ""},
      {"&&;t=5;;", "t", "5"},
      {"r", "r", ""},
      {"r&r=2", "r", ""},
      {"r=a=b", "r", "a=b"},
      {"=v&r=1", "", "v"},
      // A bad escape drops only its own pair, in the name or in the value.
      {"r=%zz&t=1", "t", "1"},
      {"r=%zz&r=2", "r", "2"},
      {"r=%4&r=2", "r", "2"},
      {"r=%&r=2", "r", "2"},
      {"%r=1&r=2", "r", "2"},
      {"r%=1&r=2", "r", "2"},
      {"T=1", "t", ""},
      {"%74=1", "t", "1"},
      {"t%=1&%74=2", "t", "2"},
      {"t=1%&t=%32", "t", "2"},
      {"t=a+b%2", "t", ""},
      {"=&=v", "", ""},
      {"&=v", "", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.raw)) + " " + std::string(c.name));
    EXPECT_EQ(Query::parse(c.raw).get(c.name), c.value);
    std::string found = "left over from before";
    findQueryValue(c.raw, c.name, found);
    EXPECT_EQ(found, c.value);
  }
}

}  // namespace
}  // namespace vlet::http
