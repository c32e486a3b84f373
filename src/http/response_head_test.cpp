#include "http/response_head.h"

#include <gtest/gtest.h>

namespace vlet::http {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

const auto kWhen = sys_days{std::chrono::year{1994} / 11 / 6} + 8h + 49min + 37s;

TEST(FormatHead, SortsHandlerFieldsThenAddsServerFields) {
  Response response;
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Content-Type", "text/plain; charset=utf-8");
  response.set("Access-Control-Allow-Origin", "*");
  response.set("Content-Disposition", "  attachment; filename=a\nb.ttf \t\r\n");
  response.set("Bad Name", "dropped");
  response.set("a-lower", "after upper case");
  EXPECT_EQ(formatHead(response, {.contentLength = 5}, kWhen),
            "HTTP/1.1 200 OK\r\n"
            "Access-Control-Allow-Origin: *\r\n"
            "Content-Disposition: attachment; filename=a b.ttf\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "a-lower: after upper case\r\n"
            "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
            "Content-Length: 5\r\n"
            "\r\n");
}

// Fields of the same name keep the order the handler gave them, whether the answer has a few
// fields or more than are sorted on the stack.
TEST(FormatHead, SortsByNameKeepingEqualNamesInOrder) {
  for (int count : {3, 16, 17, 40}) {
    SCOPED_TRACE(count);
    Response response;
    std::string expected = "HTTP/1.1 200 OK\r\n";
    std::vector<std::string> sorted;
    for (int i = count - 1; i >= 0; --i) {
      // Names, ... given from the last down, each twice with values in order.
      const std::string name = std::string("X-") + char('0' + i / 10) + char('0' + i % 10);
      response.headers.emplace_back(name, "first");
      response.headers.emplace_back(name, "second");
      sorted.insert(sorted.begin(), {name + ": first\r\n", name + ": second\r\n"});
    }
    for (const auto& line : sorted) expected += line;
    expected += "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nContent-Length: 0\r\n\r\n";
    EXPECT_EQ(formatHead(response, {}, kWhen), expected);
  }
}

// Formatting over a buffer that holds an earlier, longer head leaves only the new one.
TEST(FormatHead, OverwritesTheBufferItIsGiven) {
  Response longer;
  longer.set("Content-Disposition", "attachment; filename=a-rather-long-name.ttf");
  std::string head;
  formatHead(head, longer, {.contentLength = 123456}, kWhen);
  Response shorter;
  shorter.status = 404;
  formatHead(head, shorter, {.contentLength = 1}, kWhen);
  EXPECT_EQ(head, formatHead(shorter, {.contentLength = 1}, kWhen));
  EXPECT_EQ(head,
            "HTTP/1.1 404 Not Found\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
            "Content-Length: 1\r\n\r\n");
}

TEST(FormatHead, FramingAndConnection) {
  struct Case {
    std::string name;
    unsigned status;
    std::vector<std::pair<std::string, std::string>> headers;
    Framing framing;
    std::string head;
  };
  const std::string date = "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n";
  const Case cases[] = {
      // A length the handler set keeps its place but carries the framing size.
      {"handler length",
       200,
       {{"Content-Type", "font/ttf"}, {"Content-Length", "999"}},
       {.contentLength = 7},
       "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Type: font/ttf\r\n" + date + "\r\n"},
      {"close",
       301,
       {{"Location", "/x"}},
       {.contentLength = 0, .keepAlive = false},
       "HTTP/1.1 301 Moved Permanently\r\nLocation: /x\r\n" + date +
           "Content-Length: 0\r\nConnection: close\r\n\r\n"},
      // A body that ends with the connection has no length, not even one the handler set.
      {"ends with the connection",
       200,
       {{"Content-Type", "text/event-stream"}, {"Content-Length", "0"}},
       {.keepAlive = false, .endsWithClose = true},
       "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n" + date +
           "Connection: close\r\n\r\n"},
      {"1.0 keep-alive",
       200,
       {},
       {.contentLength = 2, .http10 = true},
       "HTTP/1.0 200 OK\r\n" + date + "Content-Length: 2\r\nConnection: keep-alive\r\n\r\n"},
      {"1.0 close",
       200,
       {},
       {.contentLength = 2, .http10 = true, .keepAlive = false},
       "HTTP/1.0 200 OK\r\n" + date + "Content-Length: 2\r\n\r\n"},
      {"no body", 204, {}, {}, "HTTP/1.1 204 No Content\r\n" + date + "\r\n"},
      {"unknown status", 299, {}, {}, "HTTP/1.1 299 \r\n" + date + "Content-Length: 0\r\n\r\n"},
      {"handler date",
       200,
       {{"Date", "yesterday"}},
       {},
       "HTTP/1.1 200 OK\r\nDate: yesterday\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Response response;
    response.status = c.status;
    response.headers = c.headers;
    EXPECT_EQ(formatHead(response, c.framing, kWhen), c.head);
  }
}

TEST(SanitizeValue, ReplacesLineBreaksAndTrimsBlanks) {
  struct Case {
    std::string value, clean;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a\r\nSet-Cookie: x=1", "a  Set-Cookie: x=1"},
      {" \t\r\nmiddle \t kept\n\r\t ", "middle \t kept"},
      {"\r\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(sanitizeValue(c.value), c.clean);
  }
}

TEST(ImfFixdate, FormatsDaysAndMonths) {
  EXPECT_EQ(imfFixdate(sys_days{std::chrono::year{2000} / 2 / 29} + 23h + 59min + 59s),
            "Tue, 29 Feb 2000 23:59:59 GMT");
  EXPECT_EQ(imfFixdate(sys_days{std::chrono::year{1970} / 1 / 1}), "Thu, 01 Jan 1970 00:00:00 GMT");
}

}  // namespace
}  // namespace vlet::http
