#include "http/request_parser.h"

#include <gtest/gtest.h>

#include <boost/beast/http/error.hpp>
#include <string>

namespace vlet::http {
namespace {

// How a head frames what follows it: "chunked" (a chunked body), "length" (Content-Length
// bytes), "none" (no body: the next request) or "refused" (the body's end cannot be found).
std::string frame(const std::string& head) {
  RequestParser parser;
  boost::beast::error_code ec;
  std::size_t used = parser.put(boost::asio::buffer(head), ec);
  if (ec) return "refused";
  EXPECT_EQ(used, head.size());
  if (parser.chunked()) return "chunked";
  if (parser.content_length()) return "length";
  EXPECT_TRUE(parser.is_done());
  return "none";
}

TEST(RequestParser, FindsTheEndOfABodyOnlyWhereTheFramingIsClear) {
  struct Case {
    std::string name;
    std::string fields;
    std::string framing;
    std::string version = "HTTP/1.1";
  };
  // RFC 9112 section 6: chunked must be the final transfer coding of a request, and applied
  // once; any other list leaves the body's end unknown.
  const Case cases[] = {
      {"chunked", "Transfer-Encoding: chunked\r\n", "chunked"},
      {"upper case", "Transfer-Encoding: CHUNKED\r\n", "chunked"},
      {"gzip then chunked", "Transfer-Encoding: gzip, chunked\r\n", "chunked"},
      {"spaces and tabs", "Transfer-Encoding: \t gzip ,Chunked \t\r\n", "chunked"},
      {"empty list elements", "Transfer-Encoding: ,gzip,, chunked\r\n", "chunked"},
      {"two fields ending in chunked", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n",
       "chunked"},
      {"gzip alone", "Transfer-Encoding: gzip\r\n", "refused"},
      {"chunked then gzip", "Transfer-Encoding: chunked, gzip\r\n", "refused"},
      {"identity", "Transfer-Encoding: identity\r\n", "refused"},
      {"chunked twice", "Transfer-Encoding: chunked, chunked\r\n", "refused"},
      {"chunked twice in two fields",
       "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n", "refused"},
      {"two fields ending in gzip", "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n",
       "refused"},
      {"empty value", "Transfer-Encoding: \r\n", "refused"},
      {"only commas", "Transfer-Encoding: , ,\r\n", "refused"},
      {"chunked with a parameter", "Transfer-Encoding: chunked;x=1\r\n", "refused"},
      {"a longer name", "Transfer-Encoding: xchunked\r\n", "refused"},
      {"gzip and a length", "Transfer-Encoding: gzip\r\nContent-Length: 5\r\n", "refused"},
      {"a length and gzip", "Content-Length: 5\r\nTransfer-Encoding: gzip\r\n", "refused"},
      {"chunked and a length", "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", "refused"},
      {"a length and chunked", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", "refused"},
      // An HTTP/1.0 message with a transfer coding has a faulty framing, whatever it says.
      {"HTTP/1.0 chunked", "Transfer-Encoding: chunked\r\n", "refused", "HTTP/1.0"},
      {"HTTP/1.0 gzip", "Transfer-Encoding: gzip\r\n", "refused", "HTTP/1.0"},
      {"a length", "Content-Length: 5\r\n", "length"},
      {"HTTP/1.0 a length", "Content-Length: 5\r\n", "length", "HTTP/1.0"},
      {"nothing", "Host: x\r\n", "none"},
      {"another field named alike", "Transfer-Encodings: gzip\r\n", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(frame("POST /echo " + c.version + "\r\n" + c.fields + "\r\n"), c.framing);
  }
}

}  // namespace
}  // namespace vlet::http
