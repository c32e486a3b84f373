#include "client/service_finder.h"

#include <nlohmann/json.hpp>

namespace vlet::client {

std::string_view errorText(const Answer& answer) {
  std::string_view text = answer.body;
  while (text.ends_with('\n') || text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

bool answersAsVlet(const Answer& unsignedVersionAnswer) {
  if (unsignedVersionAnswer.status == 500) return errorText(unsignedVersionAnswer) == "time wrong";
  if (unsignedVersionAnswer.status != 200) return false;
  auto body = nlohmann::json::parse(unsignedVersionAnswer.body, nullptr, false);
  return !body.is_discarded() && body.is_string();
}

std::optional<FoundService> findService(const Timeouts& timeouts) {
  for (int port : kServicePorts) {
    auto answer = fetch(port, "/font/version", timeouts);
    if (answer && answersAsVlet(*answer)) return FoundService{port, std::move(*answer)};
  }
  return std::nullopt;
}

}  // namespace vlet::client
