#include "client/diagnosis.h"

#include <gtest/gtest.h>

#include "client/service_finder.h"

namespace vlet::client {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr const char* kDateAtNow = "Tue, 14 Nov 2023 22:13:20 GMT";

TEST(Diagnose, FromWhatTheTwoRequestsGotBack) {
  const Answer timeWrong{500, "time wrong\n", kDateAtNow};
  struct Case {
    std::string name;
    std::optional<Answer> unsignedAnswer;
    Result<Answer> signedAnswer;
    Verdict verdict;
    std::string version;
    std::optional<std::int64_t> offset;
    std::string explanation;
  };
  const Case cases[] = {
      {"accepted", timeWrong, Answer{200, "\"v1.0.2\"", kDateAtNow}, Verdict::kFine, "v1.0.2",
       std::nullopt, "running, our key and clock are accepted"},
      {"no port answered", std::nullopt, fail("not sent"), Verdict::kNotRunning, "", std::nullopt,
       "not running (no port answers as vlet)"},
      {"another program on the port", Answer{404, "404 page not found\n", kDateAtNow},
       Answer{200, "\"v1.0.2\"", ""}, Verdict::kNotRunning, "", std::nullopt,
       "not running (no port answers as vlet)"},
      {"key wrong", timeWrong, Answer{500, "sign wrong\n", kDateAtNow}, Verdict::kWrongKey, "",
       std::nullopt,
       "running, but the key is wrong: the key from /h/vlet.key is not the service's (sign "
       "wrong)"},
      {"service clock ahead", timeWrong,
       Answer{500, "time wrong\n", "Tue, 14 Nov 2023 23:13:20 GMT"}, Verdict::kClocksDiffer, "",
       3600,
       "running, but the clocks differ: the service's clock is 3600 s ahead of this "
       "computer's (time wrong)"},
      {"service clock behind", timeWrong,
       Answer{500, "time wrong\n", "Tue, 14 Nov 2023 22:12:50 GMT"}, Verdict::kClocksDiffer, "",
       -30,
       "running, but the clocks differ: the service's clock is 30 s behind this computer's "
       "(time wrong)"},
      // Without a Date on the signed answer, the unsigned one's still tells the offset.
      {"date only on the probe", Answer{500, "time wrong", "Tue, 14 Nov 2023 22:23:20 GMT"},
       Answer{500, "time wrong", ""}, Verdict::kClocksDiffer, "", 600,
       "running, but the clocks differ: the service's clock is 600 s ahead of this computer's "
       "(time wrong)"},
      {"offset inside the window", timeWrong,
       Answer{500, "time wrong\n", "Tue, 14 Nov 2023 22:13:25 GMT"}, Verdict::kClocksDiffer, "", 5,
       "running, but the clocks differ: the service's clock is only 5 s off this computer's, "
       "yet it refused our time (time wrong)"},
      {"no readable date", Answer{500, "time wrong", ""}, Answer{500, "time wrong", "yesterday"},
       Verdict::kClocksDiffer, "", std::nullopt,
       "running, but the clocks differ: the offset is unknown (no readable Date header) (time "
       "wrong)"},
      {"signed request failed", timeWrong, fail("read from 127.0.0.1:31248: timed out"),
       Verdict::kUnexpected, "", std::nullopt,
       "running, but the signed request failed: read from 127.0.0.1:31248: timed out"},
      {"rand refused", timeWrong, Answer{500, "rand wrong\n", kDateAtNow}, Verdict::kUnexpected, "",
       std::nullopt, "running, but the signed request got status 500: rand wrong"},
      {"version not JSON", timeWrong, Answer{200, "v1.0.2", kDateAtNow}, Verdict::kUnexpected, "",
       std::nullopt, "running, but the version answer is not a JSON string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Diagnosis diagnosis = diagnose(c.unsignedAnswer, c.signedAnswer, kNow, "/h/vlet.key");
    EXPECT_EQ(diagnosis.verdict, c.verdict);
    EXPECT_EQ(diagnosis.version, c.version);
    EXPECT_EQ(diagnosis.clockOffset, c.offset);
    EXPECT_EQ(diagnosis.explanation, c.explanation);
  }
}

TEST(AnswersAsVlet, OnlyTheServicesOwnUnsignedAnswers) {
  struct Case {
    Answer answer;
    bool isVlet;
  };
  const Case cases[] = {
      {{500, "time wrong\n", ""}, true},
      {{500, "time wrong", ""}, true},
      {{200, "\"v1.0.2\"", ""}, true},
      {{500, "sign wrong\n", ""}, false},
      {{500, "Internal Server Error", ""}, false},
      {{200, "<html></html>", ""}, false},
      {{200, "{\"version\":\"1\"}", ""}, false},
      {{404, "time wrong\n", ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer.status) + " " + c.answer.body);
    EXPECT_EQ(answersAsVlet(c.answer), c.isVlet);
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
