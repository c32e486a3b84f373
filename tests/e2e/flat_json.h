// Reads the font list's JSON shape (an array of flat objects whose values are strings or
// integers) strictly, keeping each value's raw JSON text so tests can compare escapes too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vlet::e2e {

using FlatObject = std::vector<std::pair<std::string, std::string>>;  // key, raw value

// Nothing when the text is not exactly such an array (no whitespace allowed anywhere).
std::optional<std::vector<FlatObject>> parseFlatArray(std::string_view json);

}  // namespace vlet::e2e
