// Fixed-point to decimal with the fewest fraction digits: five always suffice, since 10^5 is
// more than the 65536 steps of one unit.
#include "face_details/fixed_number.h"

#include <array>
#include <cstdlib>

namespace vlet::details {
namespace {

constexpr std::int64_t kOne = 65536;
constexpr std::array<std::int64_t, 6> kPowersOfTen = {1, 10, 100, 1000, 10000, 100000};

// numerator / denominator rounded to the nearest integer, halves upwards (towards +infinity),
// for a positive denominator.
std::int64_t roundedQuotient(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t twice = 2 * numerator + denominator;
  std::int64_t quotient = twice / (2 * denominator);
  if (twice % (2 * denominator) < 0) --quotient;  // division truncates; we want the floor
  return quotient;
}

// value / 10^digits written out with exactly that many fraction digits, trailing zeros cut.
std::string decimalText(std::int64_t value, std::size_t digits) {
  std::string text = value < 0 ? "-" : "";
  std::int64_t magnitude = std::llabs(value);
  std::int64_t scale = kPowersOfTen[digits];
  text += std::to_string(magnitude / scale);
  if (digits == 0) return text;
  std::string fraction = std::to_string(magnitude % scale);
  fraction.insert(0, digits - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

}  // namespace

std::string fixedToDecimal(std::int32_t raw) {
  for (std::size_t digits = 0; digits < kPowersOfTen.size(); ++digits) {
    std::int64_t scale = kPowersOfTen[digits];
    std::int64_t nearest = roundedQuotient(std::int64_t{raw} * scale, kOne);
    if (roundedQuotient(nearest * kOne, scale) == raw) return decimalText(nearest, digits);
  }
  return decimalText(roundedQuotient(std::int64_t{raw} * 100000, kOne), 5);  // not reached
}

}  // namespace vlet::details
