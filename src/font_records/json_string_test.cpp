#include "font_records/json_string.h"

#include <gtest/gtest.h>

namespace vlet::records {
namespace {

TEST(JsonString, EscapesByTheBodyRules) {
  struct Case {
    std::string_view in, out;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"", R"("")"},
      {"v1.0.2", R"("v1.0.2")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"\n\r\t", R"("\n\r\t")"},
      {"\x01\x08\x0c\x1f", R"("\u0001\u0008\u000c\u001f")"},
      {"\0x"sv, R"("\u0000x")"},
      {"<b>&amp;</b>", R"("\u003cb\u003e\u0026amp;\u003c/b\u003e")"},
      {"a/b\x7F", "\"a/b\x7F\""},  // slash and DEL unchanged
      {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80\""},
      {"a\xE2\x80\xA8z\xE2\x80\xA9", R"("a\u2028z\u2029")"},
      {"\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},  // a real U+FFFD stays
      {"a\xFFz", R"("a\ufffdz")"},
      {"\xC3", R"("\ufffd")"},                                // truncated sequence
      {"\xE2\x80", R"("\ufffd\ufffd")"},                      // one escape per byte
      {"\xC0\xAF", R"("\ufffd\ufffd")"},                      // overlong slash
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},            // encoded surrogate
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(jsonString(c.in), c.out);
  }
}

TEST(JsonString, AppendsAfterExistingText) {
  std::string out = "[";
  appendJsonString(out, "x");
  EXPECT_EQ(out, "[\"x\"");
}

}  // namespace
}  // namespace vlet::records
