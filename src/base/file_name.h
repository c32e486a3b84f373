// The extension rule that font names, style naming and the lookup by name share.
#pragma once

#include <string_view>

namespace vlet {

// text without its extension: the last dot and what follows, unless a '/' or '\\' comes after
// that dot (then text has no extension). "a.b.ttf" gives "a.b", ".ttf" gives "", "arial."
// gives "arial".
constexpr std::string_view stripExtension(std::string_view text) {
  std::size_t mark = text.find_last_of("./\\");
  if (mark == std::string_view::npos || text[mark] != '.') return text;
  return text.substr(0, mark);
}

}  // namespace vlet
