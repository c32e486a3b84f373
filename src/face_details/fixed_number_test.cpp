/*
 * Tests fixedToDecimal from two sides: a table of known texts, and a sweep that checks the round
 * trip and the minimal length without knowing the texts beforehand.
 */
#include "face_details/fixed_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vlet::details {
namespace {

// Raw 1 shows the choice between equally short texts: 0.00001 and 0.00002 both read back to 1, and
// 0.00002 is nearer to 1/65536.
TEST(FixedToDecimal, WritesTheShortestDecimalThatReadsBack) {
  struct Case {
    std::int32_t raw;
    const char* text;  // fontTools' fixedToStr(raw, 16) for the same value
  };
  const Case cases[] = {
      {0, "0"},
      {0x10000, "1"},
      {-0x10000, "-1"},
      {900 << 16, "900"},
      {0x8000, "0.5"},
      {-0x8000, "-0.5"},
      {6554, "0.1"},  // 0.100006103515625
      {0x4000, "0.25"},
      {1, "0.00002"},
      {-1, "-0.00002"},
      {3, "0.00005"},
      {std::numeric_limits<std::int32_t>::max(), "32767.99998"},
      {std::numeric_limits<std::int32_t>::min(), "-32768"},
      {(100 << 16) + 1, "100.00002"},
      {-((12 << 16) + 0x199A), "-12.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(fixedToDecimal(c.raw), c.text);
  }
}

// Every text reads back to its value, and one digit fewer would not do.
TEST(FixedToDecimal, ReadsBackAcrossTheRange) {
  // The 64-bit counter can step past the largest 32-bit value without overflow. The odd step
  // varies the fraction bits from sample to sample.
  for (std::int64_t raw = std::numeric_limits<std::int32_t>::min();
       raw <= std::numeric_limits<std::int32_t>::max(); raw += 99991) {
    SCOPED_TRACE(raw);
    std::string text = fixedToDecimal(static_cast<std::int32_t>(raw));
    double value = std::strtod(text.c_str(), nullptr);
    EXPECT_EQ(static_cast<std::int64_t>(std::floor(value * 65536 + 0.5)), raw) << text;
    auto point = text.find('.');
    // Texts with at most one fraction digit skip the check for a shorter one.
    if (point == std::string::npos || text.size() - point <= 2) continue;
    double shorter = std::strtod(text.substr(0, text.size() - 1).c_str(), nullptr);
    double step = std::pow(10.0, -static_cast<double>(text.size() - point - 2));
    // Cutting a digit truncates, so the neighbours are tried too: "0.25" gives 0.1, 0.2 and 0.3.
    for (double candidate : {shorter - step, shorter, shorter + step}) {
      EXPECT_NE(static_cast<std::int64_t>(std::floor(candidate * 65536 + 0.5)), raw) << text;
    }
  }
}

}  // namespace
}  // namespace vlet::details
