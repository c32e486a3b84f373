#include "signature/signature.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

namespace vlet {
namespace {

using Limits = std::numeric_limits<std::int64_t>;

constexpr std::int64_t kNow = 1'700'000'000;

SignKey testKey() {
  SignKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<unsigned char>(0xA0 + i);
  return key;
}

SignContext contextAt(std::int64_t now) {
  return {testKey(), [now] { return now; }};
}

std::string digestOf(std::string_view text) { return computeSignature(text, testKey()); }

http::Request requestFor(std::string path, std::string rawQuery) {
  return {"GET", std::move(path), std::move(rawQuery)};
}

// The error text, or "ok" when the request is accepted.
std::string outcome(const http::Request& request, std::int64_t now = kNow) {
  auto checked = verifySignature(request, contextAt(now));
  return checked ? "ok" : checked.error().text;
}

TEST(ParseTimestamp, Forms) {
  struct Case {
    std::string_view text;
    std::int64_t value;
  };
  const Case cases[] = {
      {"5", 5},
      {"+5", 5},
      {"-5", -5},
      {"-0", 0},
      {"007", 7},
      {"", 0},
      {"+", 0},
      {"-", 0},
      {"abc", 0},
      {"1.5", 0},
      {" 5", 0},
      {"5 ", 0},
      {"1_000", 0},
      {"0x10", 0},
      {"--5", 0},
      {"9223372036854775807", Limits::max()},
      {"9223372036854775808", Limits::max()},
      {"99999999999999999999999", Limits::max()},
      {"-9223372036854775808", Limits::min()},
      {"-9223372036854775809", Limits::min()},
      {"-99999999999999999999999", Limits::min()},
      {"99999999999999999999999x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(parseTimestamp(c.text), c.value);
  }
}

TEST(Sign, TimeWindow) {
  struct Case {
    std::int64_t timestamp;
    std::int64_t now;
    std::string_view expected;
  };
  const Case cases[] = {
      {kNow, kNow, "ok"},
      {kNow - 15, kNow, "ok"},
      {kNow + 15, kNow, "ok"},
      {kNow - 16, kNow, "time wrong"},
      {kNow + 16, kNow, "time wrong"},
      // Extremes of the range must not overflow into a small difference.
      {Limits::max(), Limits::min(), "time wrong"},
      {Limits::min(), Limits::max(), "time wrong"},
      {Limits::min(), 1, "time wrong"},
      {Limits::max(), Limits::max(), "ok"},
      {Limits::max() - 15, Limits::max(), "ok"},
      {Limits::min(), Limits::min(), "ok"},
      {Limits::min(), Limits::min() + 15, "ok"},
      {Limits::min(), Limits::min() + 16, "time wrong"},
      // Zero never passes, even when the clock reads zero.
      {0, 0, "time wrong"},
      {-5, 0, "ok"},
  };
  for (const auto& c : cases) {
    const std::string t = std::to_string(c.timestamp);
    SCOPED_TRACE("t=" + t + " now=" + std::to_string(c.now));
    const std::string s = digestOf("/font/version" + t + "k3j9");
    EXPECT_EQ(outcome(requestFor("/font/version", "t=" + t + "&r=k3j9&s=" + s), c.now), c.expected);
  }
}

TEST(Sign, ChecksAndTheirOrder) {
  const std::string t = std::to_string(kNow);
  const std::string good = digestOf("/font/list" + t + "k3j9");
  std::string lastDigitChanged = good;
  lastDigitChanged.back() = lastDigitChanged.back() == '0' ? '1' : '0';
  std::string upper = good;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  struct Case {
    const char* name;
    std::string rawQuery;
    std::string_view expected;
  };
  const Case cases[] = {
      {"accepted", "t=" + t + "&r=k3j9&s=" + good, "ok"},
      {"semicolons separate like ampersands", "t=" + t + ";r=k3j9;s=" + good, "ok"},
      {"no query at all", "", "time wrong"},
      {"no t and no r", "s=" + good, "time wrong"},
      {"t of abc whatever r and s hold", "t=abc&r=k3j9&s=" + good, "time wrong"},
      {"t of -0", "t=-0&r=k3j9&s=" + good, "time wrong"},
      {"t as a fraction", "t=" + t + ".0&r=k3j9&s=" + good, "time wrong"},
      {"first t counts", "t=" + std::to_string(kNow - 100) + "&t=" + t + "&r=k3j9&s=" + good,
       "time wrong"},
      {"good t, no r, no s", "t=" + t, "rand wrong"},
      {"empty r", "t=" + t + "&r=&s=" + good, "rand wrong"},
      {"missing s", "t=" + t + "&r=k3j9", "sign wrong"},
      {"upper-case hex", "t=" + t + "&r=k3j9&s=" + upper, "sign wrong"},
      {"last digit differs", "t=" + t + "&r=k3j9&s=" + lastDigitChanged, "sign wrong"},
      {"truncated s", "t=" + t + "&r=k3j9&s=" + good.substr(0, 63), "sign wrong"},
      {"s with a byte more", "t=" + t + "&r=k3j9&s=" + good + "0", "sign wrong"},
      {"other r", "t=" + t + "&r=k3j8&s=" + good, "sign wrong"},
      // The timestamp is signed in canonical decimal, however the client wrote it.
      {"plus sign and leading zeros", "t=%2B00" + t + "&r=k3j9&s=" + good, "ok"},
      {"raw plus in t decodes to a space", "t=+" + t + "&r=k3j9&s=" + good, "time wrong"},
      {"other parameters take no part", "fn=x&t=" + t + "&r=k3j9&s=" + good + "&z=1", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(requestFor("/font/list", c.rawQuery)), c.expected);
  }
}

TEST(Sign, RandomTextIsSignedAsDecoded) {
  const std::string t = std::to_string(kNow);
  const std::string withSpace = digestOf("/font/version" + t + "a b");
  const std::string withPlus = digestOf("/font/version" + t + "a+b");
  struct Case {
    std::string rawR;
    std::string s;
    std::string_view expected;
  };
  const Case cases[] = {
      {"a+b", withSpace, "ok"},
      {"a+b", withPlus, "sign wrong"},
      {"a%2Bb", withPlus, "ok"},
      {"a%2Bb", withSpace, "sign wrong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rawR + " " + c.s);
    EXPECT_EQ(outcome(requestFor("/font/version", "t=" + t + "&r=" + c.rawR + "&s=" + c.s)),
              c.expected);
  }
}

TEST(Sign, PathIsPartOfTheSignedText) {
  const std::string t = std::to_string(kNow);
  const std::string query = "t=" + t + "&r=k3j9&s=" + digestOf("/font/list" + t + "k3j9");
  EXPECT_EQ(outcome(requestFor("/font/list", query)), "ok");
  EXPECT_EQ(outcome(requestFor("/font/file", query)), "sign wrong");
}

TEST(Sign, SameRequestAcceptedAgainWithinTheWindow) {
  const std::string t = std::to_string(kNow);
  const auto request =
      requestFor("/font/version", "t=" + t + "&r=k3j9&s=" + digestOf("/font/version" + t + "k3j9"));
  EXPECT_EQ(outcome(request, kNow), "ok");
  EXPECT_EQ(outcome(request, kNow + 10), "ok");
  EXPECT_EQ(outcome(request, kNow + 16), "time wrong");
}

TEST(Sign, SystemClockIsUsedWhenNoneIsGiven) {
  const std::int64_t now = systemClock()();
  const std::string t = std::to_string(now);
  const auto request =
      requestFor("/font/version", "t=" + t + "&r=k3j9&s=" + digestOf("/font/version" + t + "k3j9"));
  EXPECT_TRUE(verifySignature(request, SignContext{testKey(), {}}).has_value());
}

}  // namespace
}  // namespace vlet
