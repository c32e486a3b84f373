// The font changes as event streams: one watcher of the font directories serves every open
// stream, starts with the first and stops with the last, so a service nobody listens to
// watches nothing. Each batch of changes is one `fonts` event, numbered by a generation that
// grows with every batch.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "font_watch/change_batcher.h"
#include "font_watch/font_changes.h"
#include "http/event_stream.h"

namespace vlet {

// Above this much JSON, a batch's paths are not listed: the event says only that something
// changed, as after an overflow, so that no single event comes near a stream's backlog limit.
inline constexpr std::size_t kMostChangedText = 16 * 1024;

// The text of one batch's `fonts` event, with its id: the paths as a JSON array, or `[]` and
// "Overflow":true when notifications were lost or the list would be too long.
std::string fontsEvent(std::uint64_t generation, const fontwatch::FontChanges& changes);
// The text of the event that opens every stream.
std::string readyEvent(std::uint64_t generation);

class FontEventFeed {
 public:
  explicit FontEventFeed(fontwatch::BatchDelays delays = {});
  // Every subscription must have ended.
  ~FontEventFeed();
  FontEventFeed(const FontEventFeed&) = delete;
  FontEventFeed& operator=(const FontEventFeed&) = delete;

  // Opens a stream to `sink`: `ready` once the font directories are watched (at once when
  // they already are), then a `fonts` event for each batch of changes, until the subscription
  // is destroyed. A `lastEventId` (the id a reconnecting client saw last; empty for none) that
  // is not the current generation is followed by one `fonts` event with "Overflow":true: what
  // changed since is unknown. Fails with the watcher's error when the directories cannot be
  // watched. The feed must outlive the subscription.
  [[nodiscard]] Result<std::shared_ptr<http::EventSubscription>> subscribe(
      std::shared_ptr<http::EventSink> sink, std::string_view lastEventId);

 private:
  struct Watching;
  class Subscription;
  struct Subscriber {
    std::uint64_t id = 0;
    std::shared_ptr<http::EventSink> sink;
    std::string lastEventId;
  };

  void unsubscribe(std::uint64_t id);
  void onWatching(const Watching* which);
  void onChanges(fontwatch::FontChanges changes);
  void greet(const Subscriber& subscriber);

  const fontwatch::BatchDelays delays_;
  std::mutex mutex_;
  std::vector<Subscriber> subscribers_;
  std::uint64_t nextId_ = 0;
  std::uint64_t generation_;
  // The watches are in place: a stream opened now is greeted at once.
  bool watched_ = false;
  std::unique_ptr<Watching> watching_;
};

}  // namespace vlet
