// utf8proc holds Unicode's simple case mappings.
#include <utf8proc.h>

#include "base/unicode.h"

namespace vlet::unicode {

char32_t toLowerSimple(char32_t codePoint) {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(codePoint)));
}

}  // namespace vlet::unicode
