// 16.16 fixed-point numbers (fvar's axis limits and instance coordinates) as decimal text.
#pragma once

#include <cstdint>
#include <string>

namespace vlet::details {

// The shortest decimal that reads back to raw: that, times 65536 and rounded to the nearest
// integer (halves upwards), is raw again. Of two such decimals with the same number of digits,
// the nearer to raw / 65536. Written as JSON writes a number: "-0.5", "100", "0.0001".
[[nodiscard]] std::string fixedToDecimal(std::int32_t raw);

}  // namespace vlet::details
