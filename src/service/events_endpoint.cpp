// /font/events served from one feed.
#include <memory>

#include "service/events_handler.h"
#include "service/font_event_feed.h"

namespace vlet {

http::Handler fontEventsEndpoint() {
  // Owned by the route: the feed lives as long as the route table, which outlives every server
  // and so every stream.
  auto feed = std::make_shared<FontEventFeed>();
  return [feed](http::Response& response, const http::Request& request) {
    openFontEvents(*feed, response, request);
  };
}

}  // namespace vlet
