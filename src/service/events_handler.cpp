#include "service/events_handler.h"

#include <string>

#include "http/query_string.h"
#include "service/font_event_feed.h"
#include "service/response_forms.h"

namespace vlet {

void openFontEvents(FontEventFeed& feed, http::Response& response, const http::Request& request) {
  if (!request.events) return writeError(response, "open event stream: not a stream route");
  std::string lastEventId = request.lastEventId;
  if (lastEventId.empty()) http::findQueryValue(request.rawQuery, "lastEventId", lastEventId);
  auto subscription = feed.subscribe(request.events, lastEventId);
  if (!subscription) return writeError(response, subscription.error().text);
  addCommonHeaders(response);
  response.set("Cache-Control", "no-store");
  response.set("Content-Type", "text/event-stream");
  response.stream = std::move(*subscription);
}

}  // namespace vlet
