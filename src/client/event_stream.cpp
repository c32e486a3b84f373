#include "client/event_stream.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "client/terminal_text.h"

namespace vlet::client {
namespace {

// Far above any event the service sends (it gives up listing paths past 16 KiB of JSON).
constexpr std::size_t kMaxLine = 1u << 20;

}  // namespace

Result<std::vector<StreamEvent>> EventStreamParser::feed(std::string_view piece) {
  std::vector<StreamEvent> events;
  for (const char c : piece) {
    // A CR ends a line; an LF right after it ends nothing more.
    if (c == '\n' && afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      continue;
    }
    afterCarriageReturn_ = c == '\r';
    if (c == '\n' || c == '\r') {
      takeLine(line_, events);
      line_.clear();
      continue;
    }
    if (line_.size() >= kMaxLine)
      return fail("read the event stream: line longer than " + std::to_string(kMaxLine) + " bytes");
    line_ += c;
  }
  return events;
}

void EventStreamParser::takeLine(std::string_view line, std::vector<StreamEvent>& events) {
  if (line.empty()) {
    if (hasData_) {
      if (event_.type.empty()) event_.type = "message";
      events.push_back(std::move(event_));
    }
    // The id of an event lasts until another one names a new id.
    std::string id = std::move(event_.id);
    event_ = {};
    event_.id = std::move(id);
    hasData_ = false;
    return;
  }
  if (line.starts_with(':')) return;
  const std::size_t colon = line.find(':');
  const std::string_view field = line.substr(0, colon);
  std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
  if (value.starts_with(' ')) value.remove_prefix(1);
  if (field == "event") {
    event_.type = value;
  } else if (field == "data") {
    if (hasData_) event_.data += '\n';
    event_.data += value;
    hasData_ = true;
  } else if (field == "id" && value.find('\0') == std::string_view::npos) {
    event_.id = value;
  }
}

std::optional<std::string> describeChange(std::string_view data) {
  const auto json = nlohmann::json::parse(data, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto generation = json.find("Generation");
  const auto changed = json.find("Changed");
  if (generation == json.end() || !generation->is_number_integer()) return std::nullopt;
  if (changed == json.end() || !changed->is_array()) return std::nullopt;
  std::string line = "fonts " + std::to_string(generation->get<std::int64_t>()) + ": ";
  const auto overflow = json.find("Overflow");
  if (overflow != json.end() && overflow->is_boolean() && overflow->get<bool>())
    return line + "overflow (something changed)";
  std::string paths;
  for (const auto& path : *changed) {
    if (!path.is_string()) return std::nullopt;
    paths += (paths.empty() ? "" : ", ") + terminalText(path.get<std::string>());
  }
  line += std::to_string(changed->size()) + " changed";
  if (!paths.empty()) line += ": " + paths;
  return line;
}

}  // namespace vlet::client
