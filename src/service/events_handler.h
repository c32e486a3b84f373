// /font/events: the font changes as an event stream, for pages that show the installed fonts
// and want to know when to ask for the list again.
#pragma once

#include "http/message.h"

namespace vlet {

class FontEventFeed;

// Opens the request's stream on `feed`: the head (the common headers, the event-stream type,
// no caching) with the subscription, or the error form when the font directories cannot be
// watched. A reconnecting client's last id comes from Last-Event-ID, or from the query's
// lastEventId, which a page that opens the stream anew can set where it cannot set the field.
void openFontEvents(FontEventFeed& feed, http::Response& response, const http::Request& request);

// The /font/events endpoint over a feed of its own.
http::Handler fontEventsEndpoint();

}  // namespace vlet
