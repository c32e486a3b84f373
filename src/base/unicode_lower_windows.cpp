// Windows has no library with Unicode's simple case mapping as such (its own lower-casing
// follows other tables), so the build machine's utf8proc writes the mapping out as a table
// (lower_case_table_generator.cpp) and this looks code points up in it.
#include <algorithm>
#include <iterator>

#include "base/lower_case_table.h"
#include "base/unicode.h"

namespace vlet::unicode {

char32_t toLowerSimple(char32_t codePoint) {
  const auto* end = std::end(kLowerCaseTable);
  const auto* found = std::lower_bound(
      std::begin(kLowerCaseTable), end, codePoint,
      [](const LowerCaseMapping& mapping, char32_t value) { return mapping.from < value; });
  return found != end && found->from == codePoint ? found->to : codePoint;
}

}  // namespace vlet::unicode
