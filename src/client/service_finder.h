// Finding the service: the ports it may listen on, and what tells its answer from that of any
// other program holding one of them.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "client/http_exchange.h"

namespace vlet::client {

// The service takes the first free one of these, so it is looked for in the same order.
inline constexpr std::array<int, 5> kServicePorts{31248, 32496, 34992, 39984, 49968};

// Short limits for looking: a port that takes longer to answer is not the service.
inline constexpr Timeouts kProbeTimeouts{std::chrono::seconds(2), std::chrono::seconds(2)};

// An error answer's text without the line feed the service ends it with.
std::string_view errorText(const Answer& answer);

// Whether the answer to an unsigned "GET /font/version" comes from the service. It checks
// the signature before anything else and the time first of all, so it answers 500 "time
// wrong". A 200 whose body is a JSON string is a version answer too, from a service that
// lets that request through unsigned. Anything else (a 404, another body) is some other
// program.
bool answersAsVlet(const Answer& unsignedVersionAnswer);

struct FoundService {
  int port = 0;
  Answer unsignedAnswer;  // what the unsigned version request got there
};

// Sends an unsigned version request to each port in turn and returns the first that
// answers as the service; a port that refuses, times out or answers otherwise is passed
// over. Nothing when no port answers as the service.
std::optional<FoundService> findService(const Timeouts& timeouts = kProbeTimeouts);

}  // namespace vlet::client
