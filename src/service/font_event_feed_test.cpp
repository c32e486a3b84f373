#include "service/font_event_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "font_records/json_string.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FontsEvent, ListsThePathsAsJsonOrSaysOnlyThatSomethingChanged) {
  struct Case {
    const char* name;
    fontwatch::FontChanges changes;
    std::string expected;
  };
  const std::string tooMany(kMostChangedText, 'a');
  const Case cases[] = {
      {"paths escaped as the list escapes them",
       {{"/f/a.ttf", "/f/\"<b>\".ttf", "/f/\xff.otf"}, false},
       "event: fonts\nid: 7\ndata: {\"Generation\":7,\"Changed\":[\"/f/a.ttf\","
       "\"/f/\\\"\\u003cb\\u003e\\\".ttf\",\"/f/\\ufffd.otf\"]}\n\n"},
      {"a line break in a path stays inside the data line",
       {{"/f/a\nb.ttf"}, false},
       "event: fonts\nid: 7\ndata: {\"Generation\":7,\"Changed\":[\"/f/a\\nb.ttf\"]}\n\n"},
      {"an overflow",
       {{}, true},
       "event: fonts\nid: 7\ndata: {\"Generation\":7,\"Changed\":[],\"Overflow\":true}\n\n"},
      {"too long a list",
       {{"/f/" + tooMany + ".ttf"}, false},
       "event: fonts\nid: 7\ndata: {\"Generation\":7,\"Changed\":[],\"Overflow\":true}\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fontsEvent(7, c.changes), c.expected);
  }
  EXPECT_EQ(readyEvent(7), "event: ready\nid: 7\ndata: {\"Generation\":7}\n\n");
}

// Keeps what a stream was sent, for the test to wait on.
class RecordingSink final : public http::EventSink {
 public:
  void send(std::string text) override {
    std::lock_guard lock(mutex_);
    texts_.push_back(std::move(text));
    changed_.notify_all();
  }
  // Waits (a hang guard only) until a text sent contains `part`, and returns what was sent up
  // to and including it, dropping that.
  std::string through(const std::string& part) {
    std::unique_lock lock(mutex_);
    std::string taken;
    const bool found = changed_.wait_for(lock, 10s, [&] {
      for (std::size_t i = 0; i < texts_.size(); ++i)
        if (texts_[i].find(part) != std::string::npos) {
          for (std::size_t j = 0; j <= i; ++j) taken += texts_[j];
          texts_.erase(texts_.begin(), texts_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
          return true;
        }
      return false;
    });
    EXPECT_TRUE(found) << "never sent: " << part;
    return taken;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> texts_;
};

// The generation in an event's id line.
std::string idOf(const std::string& text) {
  const std::size_t at = text.find("id: ") + 4;
  return text.substr(at, text.find('\n', at) - at);
}

// A feed whose font directories are in a fresh folder: the user's exists, the system's not.
class FeedScenario : public testing::Test {
 protected:
  fs::path userFonts() const { return dir_.path() / "local" / "Microsoft" / "Windows" / "Fonts"; }
  void SetUp() override { fs::create_directories(userFonts()); }

  testkit::TempDir dir_{"feed"};
  testkit::ScopedEnv windir_{"windir", (dir_.path() / "win").string()};
  testkit::ScopedEnv localAppData_{"localappdata", (dir_.path() / "local").string()};
  FontEventFeed feed_{{20ms, 200ms}};
};

TEST_F(FeedScenario, GreetsEachStreamThenSendsEveryBatchToAll) {
  auto first = std::make_shared<RecordingSink>();
  auto second = std::make_shared<RecordingSink>();
  auto one = feed_.subscribe(first, "");
  ASSERT_TRUE(one) << one.error().text;
  const std::string ready = first->through("event: ready");
  auto two = feed_.subscribe(second, idOf(ready));
  ASSERT_TRUE(two) << two.error().text;
  // The id the client saw is the current one: nothing was missed.
  EXPECT_EQ(second->through("event: ready"), ready);

  const fs::path font = userFonts() / "new.ttf";
  std::ofstream(font) << "bytes";
  // As the list escapes it (a Windows path's separators included).
  const std::string listed = records::jsonString(font.string());
  const std::string expected =
      "data: {\"Generation\":" + std::to_string(std::stoull(idOf(ready)) + 1) + ",\"Changed\":[" +
      listed + "]}\n\n";
  EXPECT_TRUE(first->through(listed).ends_with(expected));
  EXPECT_TRUE(second->through(listed).ends_with(expected));
}

TEST_F(FeedScenario, AClientBehindTheCurrentGenerationHearsThatAnythingMayHaveChanged) {
  auto sink = std::make_shared<RecordingSink>();
  auto subscription = feed_.subscribe(sink, "12");
  ASSERT_TRUE(subscription) << subscription.error().text;
  const std::string sent = sink->through("Overflow");
  const std::string id = idOf(sent);
  EXPECT_EQ(sent, readyEvent(std::stoull(id)) + fontsEvent(std::stoull(id), {{}, true}));
}

TEST_F(FeedScenario, WatchingStopsWithTheLastStreamAndChangesMeanwhileCountAsUnknown) {
  auto sink = std::make_shared<RecordingSink>();
  auto subscription = feed_.subscribe(sink, "");
  ASSERT_TRUE(subscription);
  const std::string seen = idOf(sink->through("event: ready"));
  subscription->reset();
  // Nobody watches while this is written: a client that saw `seen` cannot be told what
  // changed, only that something may have.
  std::ofstream(userFonts() / "unseen.ttf") << "bytes";
  auto again = feed_.subscribe(sink, seen);
  ASSERT_TRUE(again);
  EXPECT_NE(idOf(sink->through("Overflow")), seen);
}

}  // namespace
}  // namespace vlet
