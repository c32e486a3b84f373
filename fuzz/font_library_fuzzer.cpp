// Any bytes through the font library's eleven functions: every face it reports is asked for
// everything, the names come back as UTF-8, the classes stay in their ranges, and nothing the
// library hands out reads the caller's bytes after openFontSet returns (they are freed at once,
// so AddressSanitizer stops such a read).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "fontset/fontset.h"
#include "fuzz_check.h"
#include "utf8_reference.h"

namespace {

using vlet::fuzz::check;

void checkName(char* name) {
  if (name == nullptr) return;
  check(vlet::fuzz::isWellFormedUtf8(std::string_view(name)), "a name is well-formed UTF-8");
  freeString(name);
}

void askEverything(TypefaceHandle face) {
  checkName(getFontPostscriptName(face));
  checkName(getFontFamilyName(face));
  const std::int32_t weight = getFontWeight(face);
  check(weight >= 0 && weight <= 65535, "the weight comes from a 16-bit class");
  const std::int32_t width = getFontWidth(face);
  check(width >= 1 && width <= 9, "the width class is 1 to 9");
  const std::int32_t italic = getFontItalic(face);
  check(italic >= 0 && italic <= 2, "the slant is upright, italic or oblique");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FontSetHandle set = nullptr;
  {
    auto bytes = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(bytes.get(), data, size);
    set = openFontSet(bytes.get(), size);
  }
  if (set == nullptr) return 0;
  const std::int32_t count = getTypefaceCount(set);
  check(count >= 1, "an opened set has a face");
  for (std::int32_t index = 0; index < count; ++index) {
    TypefaceHandle face = getTypeface(set, static_cast<std::uint64_t>(index));
    if (index == 0) check(face != nullptr, "the first face of an opened set opens");
    if (face == nullptr) continue;
    askEverything(face);
    freeTypeface(face);
  }
  check(getTypeface(set, static_cast<std::uint64_t>(count)) == nullptr, "no face past the count");
  check(getTypeface(set, UINT64_MAX) == nullptr, "no face at the largest index");
  freeFontSet(set);
  return 0;
}
