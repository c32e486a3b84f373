#include "client/diagnosis.h"

#include <algorithm>
#include <array>
#include <chrono>

#include <nlohmann/json.hpp>

#include "client/service_finder.h"
#include "signature/signature.h"

namespace vlet::client {
namespace {

std::optional<std::int64_t> offsetFrom(const Answer& answer, std::int64_t now) {
  auto date = parseHttpDate(answer.date);
  if (!date) return std::nullopt;
  return *date - now;
}

std::string describeOffset(std::optional<std::int64_t> offset) {
  if (!offset) return "the offset is unknown (no readable Date header)";
  const std::int64_t seconds = *offset < 0 ? -*offset : *offset;
  // The Date header has whole seconds and the request takes its time, so an offset inside
  // the window does not explain the refusal by itself.
  if (seconds <= kSignWindowSeconds)
    return "the service's clock is only " + std::to_string(seconds) +
           " s off this computer's, yet it refused our time";
  return "the service's clock is " + std::to_string(seconds) + " s " +
         (*offset > 0 ? "ahead of" : "behind") + " this computer's";
}

Diagnosis fine(const Answer& answer) {
  auto body = nlohmann::json::parse(answer.body, nullptr, false);
  if (body.is_discarded() || !body.is_string())
    return {Verdict::kUnexpected,
            "",
            std::nullopt,
            "running, but the version answer is not a JSON string",
            {}};
  std::string version = body.get<std::string>();
  return {Verdict::kFine, version, std::nullopt, "running, our key and clock are accepted", {}};
}

}  // namespace

namespace {

// What one signed answer from a service says about our key and clock.
Diagnosis judge(const Result<Answer>& signedAnswer, std::int64_t now, std::string_view keyName) {
  if (!signedAnswer)
    return {Verdict::kUnexpected,
            "",
            std::nullopt,
            "running, but the signed request failed: " + signedAnswer.error().text,
            {}};
  if (signedAnswer->status == 200) return fine(*signedAnswer);

  const std::string_view text = errorText(*signedAnswer);
  if (signedAnswer->status == 500 && text == "sign wrong")
    return {Verdict::kWrongKey,
            "",
            std::nullopt,
            "running, but the key is wrong: the key from " + std::string(keyName) +
                " is not the service's (sign wrong)",
            {}};
  if (signedAnswer->status == 500 && text == "time wrong") {
    auto offset = offsetFrom(*signedAnswer, now);
    return {Verdict::kClocksDiffer,
            "",
            offset,
            "running, but the clocks differ: " + describeOffset(offset) + " (time wrong)",
            {}};
  }
  return {Verdict::kUnexpected,
          "",
          std::nullopt,
          "running, but the signed request got status " + std::to_string(signedAnswer->status) +
              (text.empty() ? "" : ": " + std::string(text.substr(0, text.find('\n')))),
          {}};
}

Diagnosis judgeProbe(const PortProbe& probe, std::int64_t now, std::string_view keyName) {
  Diagnosis diagnosis = judge(*probe.answer, now, keyName);
  diagnosis.ports = {probe.port};
  return diagnosis;
}

}  // namespace

Diagnosis diagnose(const ServiceSearch& search, const Result<Answer>& signedAnswer,
                   std::int64_t now, std::string_view keyName) {
  if (const PortProbe* proven = search.first(PortAnswer::kProven)) {
    Diagnosis diagnosis = judge(signedAnswer, now, keyName);
    diagnosis.ports = {proven->port};
    return diagnosis;
  }
  if (const PortProbe* refused = search.first(PortAnswer::kKeyRefused)) {
    Diagnosis diagnosis = judgeProbe(*refused, now, keyName);
    diagnosis.ports = search.ports(PortAnswer::kKeyRefused);
    return diagnosis;
  }
  if (const PortProbe* time = search.first(PortAnswer::kTimeRefused))
    return judgeProbe(*time, now, keyName);
  if (auto others = search.ports(PortAnswer::kOther); !others.empty())
    return {Verdict::kNotRunning,
            "",
            std::nullopt,
            "not running (another program answers on " + portList(others) + ")",
            {}};
  return {Verdict::kNotRunning, "", std::nullopt, "not running (no port answers as vlet)", {}};
}

std::optional<std::int64_t> parseHttpDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT" is always 29 characters. Read by hand: strptime and
  // timegm are not on every host.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT")
    return std::nullopt;
  constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                     "Thu", "Fri", "Sat"};
  constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (std::find(kDays.begin(), kDays.end(), text.substr(0, 3)) == kDays.end())
    return std::nullopt;
  const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(8, 3));
  if (month == kMonths.end()) return std::nullopt;
  // Digits at `at`, `count` of them; -1 for anything else.
  auto number = [&](std::size_t at, std::size_t count) {
    int value = 0;
    for (char c : text.substr(at, count)) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const int day = number(5, 2), year = number(12, 4);
  const int hour = number(17, 2), minute = number(20, 2), second = number(23, 2);
  if (text[7] != ' ' || text[11] != ' ' || text[16] != ' ' || text[19] != ':' ||
      text[22] != ':' || day < 0 || year < 0 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 60)
    return std::nullopt;
  const std::chrono::year_month_day date{
      std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month - kMonths.begin() + 1)},
      std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;
  const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace vlet::client
