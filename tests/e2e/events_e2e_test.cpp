// The change stream seen from a client: its head and greeting, the changes of font files in
// the font directories as they happen, a root that appears after the start, a client that
// falls behind, and a client that reconnects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "event_scenario.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;

TEST_F(EventsE2E, OpensWithTheHeadAndTheGreeting) {
  fs::create_directories(user());
  start();
  EventStreamReader reader(kPort, eventsTarget());
  const std::string head = reader.head();
  const std::size_t date = head.find("Date: ");
  ASSERT_NE(date, std::string::npos) << head;
  EXPECT_EQ(head.substr(0, date),
            "HTTP/1.1 200 OK\r\n"
            "Access-Control-Allow-Credentials: true\r\n"
            "Access-Control-Allow-Headers: Content-Type,AccessToken,X-CSRF-Token, Authorization, "
            "Token\r\n"
            "Access-Control-Allow-Methods: GET, OPTIONS\r\n"
            "Access-Control-Allow-Origin: *\r\n"
            "Cache-Control: no-store\r\n"
            "Content-Type: text/event-stream\r\n");
  EXPECT_TRUE(head.ends_with("GMT\r\nConnection: close\r\n\r\n")) << head;
  const auto ready = reader.nextEvent();
  ASSERT_TRUE(ready);
  const std::string id = std::to_string(generationOf(*ready));
  EXPECT_EQ(*ready, "event: ready\nid: " + id + "\ndata: {\"Generation\":" + id + "}");
}

TEST_F(EventsE2E, AnUnsignedStreamIsRefusedInTheErrorForm) {
  start();
  auto reply = request(kPort, "GET", "/font/events");
  ASSERT_TRUE(reply);
  expectErrorForm(*reply, "time wrong\n");
}

TEST_F(EventsE2E, ReportsEachChangeOfAFontFileBelowTheFontDirectories) {
  const fs::path outside = dir_.path() / "elsewhere";
  fs::create_directories(user());
  fs::create_directories(system());
  fs::create_directories(outside);
  writeFile(outside / "incoming.ttf");
  start();
  auto reader = open();

  struct Step {
    const char* name;
    std::function<void()> act;
    std::set<fs::path> expected;
  };
  const Step steps[] = {
      {"a font written and closed", [&] { writeFile(user() / "new.ttf"); }, {user() / "new.ttf"}},
      {"a font in the system directory",
       [&] { writeFile(system() / "sys.otf"); },
       {system() / "sys.otf"}},
      {"files not named like fonts", [&] { writeFile(user() / "notes.txt"); }, {}},
      {"renamed in",
       [&] { fs::rename(outside / "incoming.ttf", user() / "incoming.ttf"); },
       {user() / "incoming.ttf"}},
      {"renamed inside",
       [&] { fs::rename(user() / "incoming.ttf", user() / "renamed.ttf"); },
       {user() / "incoming.ttf", user() / "renamed.ttf"}},
      {"renamed out",
       [&] { fs::rename(user() / "renamed.ttf", outside / "gone.ttf"); },
       {user() / "renamed.ttf"}},
      {"deleted", [&] { fs::remove(user() / "new.ttf"); }, {user() / "new.ttf"}},
      {"nested folders made after the stream opened, a font written into them",
       [&] {
         fs::create_directories(user() / "family" / "styles");
         writeFile(user() / "family" / "styles" / "bold.ttf");
       },
       {user() / "family" / "styles" / "bold.ttf"}},
      {"a font written into a folder the stream has seen made",
       [&] { writeFile(user() / "family" / "styles" / "light.ttc"); },
       {user() / "family" / "styles" / "light.ttc"}},
      {"a folder of fonts moved out",
       [&] { fs::rename(user() / "family", outside / "family"); },
       {user() / "family"}},
      {"a folder of fonts moved in",
       [&] { fs::rename(outside / "family", user() / "back"); },
       {user() / "back" / "styles" / "bold.ttf", user() / "back" / "styles" / "light.ttc"}},
  };
  int markers = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    // Written last: every change before it has been reported once it is.
    const fs::path marker = user() / ("marker-" + std::to_string(++markers) + ".ttf");
    writeFile(marker);
    std::set<std::string> expected{records::jsonString(marker.string())};
    for (const auto& path : step.expected) expected.insert(records::jsonString(path.string()));
    EXPECT_EQ(changesThrough(*reader, marker), expected);
  }
}

TEST_F(EventsE2E, ARootMadeAfterTheStartIsWatched) {
  // Neither font directory exists when the service starts.
  start();
  auto reader = open();
  fs::create_directories(user());
  writeFile(user() / "first.ttf");
  changesThrough(*reader, user() / "first.ttf");
  writeFile(user() / "second.ttf");
  EXPECT_EQ(changesThrough(*reader, user() / "second.ttf"),
            std::set<std::string>{records::jsonString((user() / "second.ttf").string())});
}

TEST_F(EventsE2E, AClientThatFallsBehindIsDroppedWhileOneThatReadsIsNot) {
  fs::create_directories(user());
  start();
  auto reading = open();
  // Reads nothing, with a receive buffer the system keeps small.
  EventStreamReader stuck(kPort, eventsTarget(), "", 4096);
  // Long names make many bytes of events from few files: each burst of them is one batch, short
  // enough to be listed.
  const std::string longName(200, 'n');
  std::size_t files = 0;
  for (int burst = 0; reading->received() < 256 * 1024; ++burst) {
    ASSERT_LT(burst, 200);
    fs::path last;
    for (int i = 0; i < 40; ++i) {
      last = user() / (longName + std::to_string(files++) + ".ttf");
      writeFile(last);
    }
    changesThrough(*reading, last);
  }
  EXPECT_TRUE(stuck.endsSoon());
  EXPECT_LT(stuck.received(), reading->received());
  // The reader that keeps up is still served.
  writeFile(user() / "after.ttf");
  changesThrough(*reading, user() / "after.ttf");
}

TEST_F(EventsE2E, AClientThatReconnectsHearsWhetherItMissedAnything) {
  fs::create_directories(user());
  start();
  // Held open throughout: watching goes on, and with it the generations.
  auto watching = open();
  const std::string older = std::to_string(generationOf(ready_));
  writeFile(user() / "a.ttf");
  changesThrough(*watching, user() / "a.ttf");
  std::string current = std::to_string(generationOf(last_));

  // How the client tells the id it saw last: `{id}` stands for it.
  struct Case {
    const char* name;
    std::string fields;
    std::string query;
    bool current;   // it tells the current id, else an older one
    bool overflow;  // it hears that anything may have changed
  };
  const Case cases[] = {
      {"the current id", "Last-Event-ID: {id}\r\n", "", true, false},
      {"an older id", "Last-Event-ID: {id}\r\n", "", false, true},
      {"an older id in the query", "", "&lastEventId={id}", false, true},
      {"the current id in the query", "", "&lastEventId={id}", true, false},
      {"an id that is no number", "Last-Event-ID: x\r\n", "", false, true},
  };
  auto withId = [](std::string text, const std::string& id) {
    if (const auto at = text.find("{id}"); at != std::string::npos) text.replace(at, 4, id);
    return text;
  };
  int files = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& told = c.current ? current : older;
    auto reader = open(withId(c.fields, told), withId(c.query, told));
    EXPECT_EQ(std::to_string(generationOf(ready_)), current);
    // The next change comes after whatever the greeting brought.
    const fs::path changed = user() / ("next-" + std::to_string(++files) + ".ttf");
    writeFile(changed);
    auto event = reader->nextEvent();
    ASSERT_TRUE(event);
    if (c.overflow) {
      EXPECT_EQ(*event, "event: fonts\nid: " + current + "\ndata: {\"Generation\":" + current +
                            ",\"Changed\":[],\"Overflow\":true}");
      event = reader->nextEvent();
      ASSERT_TRUE(event);
    }
    EXPECT_EQ(changedOf(*event), std::set<std::string>{records::jsonString(changed.string())});
    changesThrough(*watching, changed);
    current = std::to_string(generationOf(last_));
  }
}

}  // namespace
}  // namespace vlet::e2e
