#include "client/event_stream.h"

#include <gtest/gtest.h>

namespace vlet::client {
namespace {

// The events as one line each, "type#id:data", or the error's text.
std::string eventsOf(const std::vector<std::string>& pieces) {
  EventStreamParser parser;
  std::string text;
  for (const std::string& piece : pieces) {
    auto events = parser.feed(piece);
    if (!events) return text + "error: " + events.error().text;
    for (const auto& event : *events) text += event.type + "#" + event.id + ":" + event.data + ";";
  }
  return text;
}

TEST(EventStreamParser, EventsWhereverThePiecesEnd) {
  struct Case {
    std::string name;
    std::vector<std::string> pieces;
    std::string expected;
  };
  const Case cases[] = {
      {"the service's first two events",
       {"event: ready\nid: 5\ndata: {\"Generation\":5}\n\nevent: fonts\nid: 6\ndata: x\n\n"},
       "ready#5:{\"Generation\":5};fonts#6:x;"},
      {"split inside a field name, a value and the blank line",
       {"eve", "nt: fonts\nid: 7\nda", "ta: {\"a\"", ":1}\n", "\n"},
       "fonts#7:{\"a\":1};"},
      {"CRLF split between its two bytes", {"data: a\r", "\n\r", "\n"}, "message#:a;"},
      {"CR alone ends lines", {"data: a\rdata: b\r\r"}, "message#:a\nb;"},
      {"comments and pings are skipped", {": ping\n\n: ping\ndata: a\n\n"}, "message#:a;"},
      {"an event without data is none, its id stays", {"id: 9\n\ndata: a\n\n"}, "message#9:a;"},
      {"no space after the colon, and a field without one", {"event:fonts\ndata\n\n"}, "fonts#:;"},
      {"an unfinished event is not given", {"event: fonts\ndata: a\n"}, ""},
      {"unknown fields are ignored", {"retry: 10\nfoo: bar\ndata: a\n\n"}, "message#:a;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eventsOf(c.pieces), c.expected);
  }
}

TEST(EventStreamParser, ALineWithoutEndIsRefused) {
  const std::string endless(1u << 20, 'x');
  EXPECT_EQ(eventsOf({"data: a\n\n", endless, "y"}),
            "message#:a;error: read the event stream: line longer than 1048576 bytes");
  EXPECT_EQ(eventsOf({endless.substr(6), "\n"}), "");
}

TEST(DescribeChange, OneLinePerBatch) {
  struct Case {
    std::string data;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {R"({"Generation":17,"Changed":["/f/a.ttf","/f/b.ttf"]})",
       "fonts 17: 2 changed: /f/a.ttf, /f/b.ttf"},
      {R"({"Generation":3,"Changed":["/f/a.ttf"],"Overflow":false})",
       "fonts 3: 1 changed: /f/a.ttf"},
      {R"({"Generation":18,"Changed":[],"Overflow":true})",
       "fonts 18: overflow (something changed)"},
      {R"({"Generation":1799114226111,"Changed":[]})", "fonts 1799114226111: 0 changed"},
      // A path cannot drive the terminal.
      {"{\"Generation\":4,\"Changed\":[\"/f/\\u001b]0;x\\u0007.ttf\"]}",
       "fonts 4: 1 changed: /f/\\x1b]0;x\\x07.ttf"},
      {"not json", std::nullopt},
      {"[1]", std::nullopt},
      {R"({"Changed":[]})", std::nullopt},
      {R"({"Generation":"5","Changed":[]})", std::nullopt},
      {R"({"Generation":5.5,"Changed":[]})", std::nullopt},
      {R"({"Generation":5})", std::nullopt},
      {R"({"Generation":5,"Changed":[1]})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(describeChange(c.data), c.expected);
  }
}

}  // namespace
}  // namespace vlet::client
