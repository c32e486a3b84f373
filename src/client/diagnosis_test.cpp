#include "client/diagnosis.h"

#include <gtest/gtest.h>

#include "client/service_finder.h"

namespace vlet::client {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr const char* kDateAtNow = "Tue, 14 Nov 2023 22:13:20 GMT";

ServiceSearch searchOf(std::vector<PortProbe> probes) { return ServiceSearch{std::move(probes)}; }

TEST(Diagnose, FromWhatThePortsAndTheSignedRequestGotBack) {
  const PortProbe proven{31248, PortAnswer::kProven, Answer{200, "\"proof\"", kDateAtNow}};
  const PortProbe silent{31248, PortAnswer::kSilent, std::nullopt};
  const PortProbe other{31248, PortAnswer::kOther, Answer{500, "time wrong\n", kDateAtNow}};
  const PortProbe refusedFirst{31248, PortAnswer::kKeyRefused,
                               Answer{500, "sign wrong\n", kDateAtNow}};
  const PortProbe refusedSecond{32496, PortAnswer::kKeyRefused,
                                Answer{500, "sign wrong\n", kDateAtNow}};
  const PortProbe provenSecond{32496, PortAnswer::kProven, Answer{200, "\"p\"", kDateAtNow}};
  const PortProbe timeRefused{32496, PortAnswer::kTimeRefused,
                              Answer{500, "time wrong\n", "Tue, 14 Nov 2023 23:13:20 GMT"}};
  struct Case {
    std::string name;
    std::vector<PortProbe> probes;
    Result<Answer> signedAnswer;
    Verdict verdict;
    std::string version;
    std::optional<std::int64_t> offset;
    std::string explanation;
    std::vector<int> ports;
  };
  const Case cases[] = {
      {"accepted", {proven}, Answer{200, "\"v1.0.2\"", kDateAtNow}, Verdict::kFine, "v1.0.2",
       std::nullopt, "running, our key and clock are accepted", {31248}},
      {"no port answered", {silent}, fail("not sent"), Verdict::kNotRunning, "", std::nullopt,
       "not running (no port answers as vlet)", {}},
      {"another program on the port", {other, silent}, fail("not sent"), Verdict::kNotRunning, "",
       std::nullopt, "not running (another program answers on 31248)", {}},
      // A service that refuses our key on the first port does not hide the one that takes it.
      {"refused, then accepted", {refusedFirst, provenSecond},
       Answer{200, "\"v1.0.2\"", kDateAtNow}, Verdict::kFine, "v1.0.2", std::nullopt,
       "running, our key and clock are accepted", {32496}},
      {"key wrong everywhere", {refusedFirst, refusedSecond}, fail("not sent"), Verdict::kWrongKey,
       "", std::nullopt,
       "running, but the key is wrong: the key from /h/vlet.key is not the service's (sign "
       "wrong)",
       {31248, 32496}},
      {"service clock ahead", {other, timeRefused}, fail("not sent"), Verdict::kClocksDiffer, "",
       3600,
       "running, but the clocks differ: the service's clock is 3600 s ahead of this "
       "computer's (time wrong)",
       {32496}},
      {"signed request refused for its time", {proven},
       Answer{500, "time wrong\n", "Tue, 14 Nov 2023 22:12:50 GMT"}, Verdict::kClocksDiffer, "",
       -30,
       "running, but the clocks differ: the service's clock is 30 s behind this computer's "
       "(time wrong)",
       {31248}},
      {"offset inside the window", {proven},
       Answer{500, "time wrong\n", "Tue, 14 Nov 2023 22:13:25 GMT"}, Verdict::kClocksDiffer, "", 5,
       "running, but the clocks differ: the service's clock is only 5 s off this computer's, "
       "yet it refused our time (time wrong)",
       {31248}},
      {"no readable date", {proven}, Answer{500, "time wrong", "yesterday"},
       Verdict::kClocksDiffer, "", std::nullopt,
       "running, but the clocks differ: the offset is unknown (no readable Date header) (time "
       "wrong)",
       {31248}},
      {"signed request failed", {proven}, fail("read from 127.0.0.1:31248: timed out"),
       Verdict::kUnexpected, "", std::nullopt,
       "running, but the signed request failed: read from 127.0.0.1:31248: timed out", {31248}},
      {"rand refused", {proven}, Answer{500, "rand wrong\n", kDateAtNow}, Verdict::kUnexpected, "",
       std::nullopt, "running, but the signed request got status 500: rand wrong", {31248}},
      {"version not JSON", {proven}, Answer{200, "v1.0.2", kDateAtNow}, Verdict::kUnexpected, "",
       std::nullopt, "running, but the version answer is not a JSON string", {31248}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Diagnosis diagnosis = diagnose(searchOf(c.probes), c.signedAnswer, kNow, "/h/vlet.key");
    EXPECT_EQ(diagnosis.verdict, c.verdict);
    EXPECT_EQ(diagnosis.version, c.version);
    EXPECT_EQ(diagnosis.clockOffset, c.offset);
    EXPECT_EQ(diagnosis.explanation, c.explanation);
    EXPECT_EQ(diagnosis.ports, c.ports);
  }
}

TEST(ParseHttpDate, OnlyTheCurrentForm) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> seconds;
  };
  const Case cases[] = {
      {kDateAtNow, kNow},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
      {"Sun Nov  6 08:49:37 1994", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 GMTx", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseHttpDate(c.text), c.seconds);
  }
}

}  // namespace
}  // namespace vlet::client
