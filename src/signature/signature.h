// The check that every request carries a fresh signature made with the shared key.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/error.h"
#include "http/message.h"
#include "signature/signature_digest.h"

namespace vlet {

// Whole seconds since the Unix epoch.
using Clock = std::function<std::int64_t()>;

// The host's wall clock.
Clock systemClock();

struct SignContext {
  SignKey key;
  Clock now;  // an empty clock means systemClock()
};

// How far, in seconds, a request's timestamp may lie from the clock in either direction.
inline constexpr std::int64_t kSignWindowSeconds = 15;

// Reads the timestamp query value: an optional '+' or '-' and then decimal digits only.
// Anything else counts as 0; a number beyond the signed 64-bit range counts as the nearest
// limit of that range.
std::int64_t parseTimestamp(std::string_view text);

// Accepts the request when its query holds a timestamp `t` within kSignWindowSeconds of the
// clock, a non-empty random text `r`, and as `s` the 64 lower-case hexadecimal digits of
// computeSignature(path + t in canonical decimal + r). Checks run in that order and the first
// failure is returned with exactly the text "time wrong", "rand wrong" or "sign wrong".
// Keeps no state; the same request is accepted again while its timestamp is in the window.
[[nodiscard]] Result<void> verifySignature(const http::Request& request,
                                           const SignContext& context);

}  // namespace vlet
