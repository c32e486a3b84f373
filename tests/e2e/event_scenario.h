// What the change stream's scenarios share: the service over fresh font directories, a
// stream opened and greeted, and waits on the events that report a path.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "event_stream_reader.h"
#include "fixtures.h"
#include "font_records/json_string.h"

namespace vlet::e2e {

namespace fs = std::filesystem;

inline std::string eventsTarget(const std::string& extraQuery = "") {
  return "/font/events?" + signedQuery("/font/events") + extraQuery;
}

inline void writeFile(const fs::path& path, std::string_view contents = "bytes") {
  std::ofstream(path, std::ios::binary) << contents;
}

// The generation a `ready` or `fonts` event carries in its id.
inline std::uint64_t generationOf(const std::string& event) {
  return std::stoull(eventField(event, "id").value_or("0"));
}

// The paths of a `fonts` event's Changed list, as their JSON text.
inline std::set<std::string> changedOf(const std::string& event) {
  const std::string data = eventField(event, "data").value_or("");
  std::set<std::string> paths;
  const std::size_t open = data.find("\"Changed\":[");
  if (open == std::string::npos) return paths;
  std::size_t at = open + 11;
  while (at < data.size() && data[at] == '"') {
    std::size_t end = at + 1;
    while (end < data.size() && data[end] != '"') end += data[end] == '\\' ? 2 : 1;
    paths.insert(data.substr(at, end + 1 - at));
    at = end + 1;
    if (at < data.size() && data[at] == ',') ++at;
  }
  return paths;
}

class EventsE2E : public FontScenario {
 protected:
  // Opens a stream and reads its head and greeting.
  std::unique_ptr<EventStreamReader> open(const std::string& fields = "",
                                          const std::string& extraQuery = "") {
    auto reader = std::make_unique<EventStreamReader>(kPort, eventsTarget(extraQuery), fields);
    EXPECT_TRUE(reader->head().starts_with("HTTP/1.1 200 OK\r\n")) << reader->head();
    auto ready = reader->nextEvent();
    EXPECT_TRUE(ready && eventField(*ready, "event") == "ready") << ready.value_or("(none)");
    ready_ = ready.value_or("");
    return reader;
  }

  // Reads `fonts` events until one lists `path`, and returns every path they listed (the
  // JSON text of each), and the last event read.
  std::set<std::string> changesThrough(EventStreamReader& reader, const fs::path& path) {
    const std::string wanted = records::jsonString(path.string());
    std::set<std::string> seen;
    while (!seen.contains(wanted)) {
      auto event = reader.nextEvent();
      if (!event) {
        ADD_FAILURE() << "the stream ended before " << path << " changed";
        return seen;
      }
      EXPECT_EQ(eventField(*event, "event"), "fonts");
      last_ = *event;
      seen.merge(changedOf(*event));
    }
    return seen;
  }

  std::string ready_;
  std::string last_;
};

}  // namespace vlet::e2e
