// The request signature check. The digest comparison runs in constant time, so an attacker
// cannot learn a valid signature byte by byte from response times.
#include "signature/signature.h"

#include <array>
#include <charconv>
#include <chrono>
#include <iterator>
#include <limits>
#include <string>

#include "http/query_string.h"
#include "signature/crypto.h"

namespace vlet {
namespace {

using Limits = std::numeric_limits<std::int64_t>;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Distance between two timestamps; unsigned, so the extremes of the range cannot overflow.
std::uint64_t distance(std::int64_t a, std::int64_t b) {
  const auto ua = static_cast<std::uint64_t>(a);
  const auto ub = static_cast<std::uint64_t>(b);
  return a >= b ? ua - ub : ub - ua;
}

bool isFresh(std::int64_t timestamp, std::int64_t now) {
  return timestamp != 0 && distance(now, timestamp) <= kSignWindowSeconds;
}

// Every request is checked, so the values t, r and s and the signed text go into buffers each
// thread keeps. One that an unusually long query grew is let go after the check rather than
// held on to.
class CheckBuffers {
 public:
  std::array<std::string, 4>& strings = threadStrings();

  CheckBuffers() = default;
  CheckBuffers(const CheckBuffers&) = delete;
  CheckBuffers& operator=(const CheckBuffers&) = delete;
  ~CheckBuffers() {
    for (auto& text : strings)
      if (text.capacity() > kKeptCapacity) std::string().swap(text);
  }

 private:
  static constexpr std::size_t kKeptCapacity = 256;

  static std::array<std::string, 4>& threadStrings() {
    thread_local std::array<std::string, 4> strings;
    return strings;
  }
};

}  // namespace

Clock systemClock() {
  return [] {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::int64_t>(std::chrono::floor<std::chrono::seconds>(sinceEpoch).count());
  };
}

std::int64_t parseTimestamp(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return 0;
  // Accumulate towards the sign's own limit, so that INT64_MIN itself is reachable.
  std::int64_t value = 0;
  bool saturated = false;
  for (char c : text) {
    if (!isDigit(c)) return 0;
    if (saturated) continue;
    const int digit = c - '0';
    if (negative) {
      if (value < (Limits::min() + digit) / 10) {
        saturated = true;
        value = Limits::min();
        continue;
      }
      value = value * 10 - digit;
    } else {
      if (value > (Limits::max() - digit) / 10) {
        saturated = true;
        value = Limits::max();
        continue;
      }
      value = value * 10 + digit;
    }
  }
  return value;
}

Result<void> verifySignature(const http::Request& request, const SignContext& context) {
  CheckBuffers buffers;
  auto& [time, random, signature, signedText] = buffers.strings;
  http::findQueryValue(request.rawQuery, "t", time);
  const std::int64_t timestamp = parseTimestamp(time);
  const std::int64_t now = context.now ? context.now() : systemClock()();
  if (!isFresh(timestamp, now)) return fail("time wrong");

  http::findQueryValue(request.rawQuery, "r", random);
  if (random.empty()) return fail("rand wrong");

  char digits[24];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), timestamp).ptr;
  signedText.assign(request.path).append(std::begin(digits), end).append(random);
  SignatureDigits expected;
  // A digest that could not be computed must never match, whatever `s` holds.
  if (!computeSignatureDigits(signedText, context.key, expected)) return fail("sign wrong");
  http::findQueryValue(request.rawQuery, "s", signature);
  if (!equalInConstantTime(signature, std::string_view(expected.data(), expected.size())))
    return fail("sign wrong");
  return {};
}

}  // namespace vlet
