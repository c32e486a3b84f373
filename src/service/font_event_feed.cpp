#include "service/font_event_feed.h"

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "discovery/font_directories.h"
#include "font_records/json_string.h"
#include "font_watch/font_change_watcher.h"

namespace vlet {
namespace {

std::string eventText(std::string_view name, std::uint64_t generation, std::string_view data) {
  const std::string id = std::to_string(generation);
  std::string text;
  text.reserve(name.size() + id.size() + data.size() + 24);
  text.append("event: ").append(name).append("\nid: ").append(id);
  text.append("\ndata: ").append(data).append("\n\n");
  return text;
}

std::string overflowData(std::uint64_t generation) {
  return "{\"Generation\":" + std::to_string(generation) + ",\"Changed\":[],\"Overflow\":true}";
}

// The first generation of a service is the time it started, in milliseconds: an id a client
// kept from an earlier run of the service is then older than any of this run.
std::uint64_t firstGeneration() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

std::string fontsEvent(std::uint64_t generation, const fontwatch::FontChanges& changes) {
  if (changes.overflow) return eventText("fonts", generation, overflowData(generation));
  std::string data = "{\"Generation\":" + std::to_string(generation) + ",\"Changed\":[";
  for (std::size_t i = 0; i < changes.paths.size(); ++i) {
    if (i > 0) data += ',';
    records::appendJsonString(data, changes.paths[i]);
    if (data.size() > kMostChangedText)
      return eventText("fonts", generation, overflowData(generation));
  }
  data += "]}";
  return eventText("fonts", generation, data);
}

std::string readyEvent(std::uint64_t generation) {
  return eventText("ready", generation, "{\"Generation\":" + std::to_string(generation) + "}");
}

// The watcher of the font directories and the one thread that runs it, while any stream is
// open.
struct FontEventFeed::Watching {
  Watching(FontEventFeed& feed, fontwatch::BatchDelays delays)
      : watcher(
            io, discovery::getFontDirectories(),
            [&feed](fontwatch::FontChanges changes) { feed.onChanges(std::move(changes)); },
            delays) {}

  Result<void> start(FontEventFeed& feed) {
    auto started = watcher.start([&feed, this] { feed.onWatching(this); });
    if (!started) return started;
    thread = std::thread([this] {
      // Nothing thrown by a handler ends the thread: the watcher goes on with the next one.
      while (!io.stopped()) {
        try {
          io.run();
        } catch (...) {
        }
      }
    });
    return {};
  }

  // The thread ends first; the watcher goes while its context is still there.
  ~Watching() {
    io.stop();
    if (thread.joinable()) thread.join();
  }

  boost::asio::io_context io{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keepRunning =
      boost::asio::make_work_guard(io);
  fontwatch::FontChangeWatcher watcher;
  std::thread thread;
};

class FontEventFeed::Subscription final : public http::EventSubscription {
 public:
  Subscription(FontEventFeed& feed, std::uint64_t id) : feed_(feed), id_(id) {}
  ~Subscription() override { feed_.unsubscribe(id_); }

 private:
  FontEventFeed& feed_;
  std::uint64_t id_;
};

FontEventFeed::FontEventFeed(fontwatch::BatchDelays delays)
    : delays_(delays), generation_(firstGeneration()) {}

FontEventFeed::~FontEventFeed() = default;

Result<std::shared_ptr<http::EventSubscription>> FontEventFeed::subscribe(
    std::shared_ptr<http::EventSink> sink, std::string_view lastEventId) {
  std::lock_guard lock(mutex_);
  if (!watching_) {
    auto watching = std::make_unique<Watching>(*this, delays_);
    if (auto started = watching->start(*this); !started) return propagate(started);
    // Changes made while nothing watched are unknown: a client that saw an earlier
    // generation hears that anything may have changed.
    ++generation_;
    watched_ = false;
    watching_ = std::move(watching);
  }
  const Subscriber& added =
      subscribers_.emplace_back(Subscriber{nextId_++, std::move(sink), std::string(lastEventId)});
  if (watched_) greet(added);
  return std::make_shared<Subscription>(*this, added.id);
}

void FontEventFeed::greet(const Subscriber& subscriber) {
  std::string text = readyEvent(generation_);
  if (!subscriber.lastEventId.empty() && subscriber.lastEventId != std::to_string(generation_))
    text += eventText("fonts", generation_, overflowData(generation_));
  subscriber.sink->send(std::move(text));
}

// The last stream stops the watcher, outside the lock: its thread may be waiting for the lock
// to hand out a batch.
void FontEventFeed::unsubscribe(std::uint64_t id) {
  std::unique_ptr<Watching> stopped;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(subscribers_, [id](const Subscriber& subscriber) { return subscriber.id == id; });
    if (subscribers_.empty()) stopped = std::move(watching_);
  }
}

void FontEventFeed::onWatching(const Watching* which) {
  std::lock_guard lock(mutex_);
  if (watching_.get() != which) return;  // a watcher already on its way out
  watched_ = true;
  for (const auto& subscriber : subscribers_) greet(subscriber);
}

void FontEventFeed::onChanges(fontwatch::FontChanges changes) {
  std::lock_guard lock(mutex_);
  if (changes.paths.empty() && !changes.overflow) return;
  const std::string text = fontsEvent(++generation_, changes);
  for (const auto& subscriber : subscribers_) subscriber.sink->send(text);
}

}  // namespace vlet
