// The service's change stream (/font/events) as the client reads it: server-sent events taken
// apart as their bytes arrive, and the one line `watch` prints for each batch of changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vlet::client {

// One event of the stream: its type ("message" when it names none), its id (empty when it
// carries none) and its data lines joined by line feeds.
struct StreamEvent {
  std::string type;
  std::string id;
  std::string data;
};

// Reads server-sent events (the WHATWG HTML Standard's text/event-stream) from the pieces of a
// stream, whatever their size: lines end in LF, CRLF or CR, comments are skipped, a blank line
// ends an event and an event without data is none.
class EventStreamParser {
 public:
  // The events the piece completed, in order. Fails with "read the event stream: line longer
  // than N bytes" once a line grows past that, so a stream that never ends a line cannot take
  // the machine's memory.
  [[nodiscard]] Result<std::vector<StreamEvent>> feed(std::string_view piece);

 private:
  void takeLine(std::string_view line, std::vector<StreamEvent>& events);

  std::string line_;
  bool afterCarriageReturn_ = false;
  StreamEvent event_;
  bool hasData_ = false;
};

// The line `watch` prints for the data of a `fonts` event: "fonts 17: 2 changed: /a.ttf,
// /b.ttf", or "fonts 18: overflow (something changed)"; paths shown as terminalText shows
// them. Nothing for data that is not such a batch.
std::optional<std::string> describeChange(std::string_view data);

}  // namespace vlet::client
