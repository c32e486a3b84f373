// Style naming. The word tables start with a single space rather than an empty text, so the
// values that select entry 0 (width 0, weights -99 to 99) add a space as a word. That is
// deliberate: those styles are part of what clients receive.
#include "font_records/style_names.h"

#include <array>
#include <cstdint>
#include <utility>

#include "base/file_name.h"
#include "base/unicode.h"

namespace vlet::records {
namespace {

constexpr std::string_view kDefaultStyle = "Regular";
constexpr std::int64_t kNormalWidth = 5;
constexpr std::int64_t kNormalWeight = 400;
constexpr std::int64_t kUpright = 0;

constexpr std::array<std::string_view, 10> stretchNames = {
    " ",      "UltraCondensed", "ExtraCondensed", "Condensed",     "SemiCondensed",
    "Normal", "SemiExpanded",   "Expanded",       "ExtraExpanded", "UltraExpanded"};

// Indexed by weight / 100.
constexpr std::array<std::string_view, 11> weightNames = {
    " ",        "Thin", "ExtraLight", "Light", "Normal",    "Medium",
    "SemiBold", "Bold", "ExtraBold",  "Black", "ExtraBlack"};

constexpr std::array<std::string_view, 3> slantNames = {" ", "Italic", "Oblique"};

// The word at index, or no word when the table has no such entry.
template <std::size_t N>
std::string_view wordAt(const std::array<std::string_view, N>& table, std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(N)) return {};
  return table[static_cast<std::size_t>(index)];
}

std::string styleOf(FontStretch width, FontWeight weight, FontSlant slant) {
  std::string style;
  if (std::to_underlying(width) != kNormalWidth) {
    style = addStyle(std::move(style), wordAt(stretchNames, std::to_underlying(width)));
  }
  if (std::to_underlying(weight) != kNormalWeight) {
    // Division truncates toward zero, so -99 to 99 all select entry 0.
    style = addStyle(std::move(style), wordAt(weightNames, std::to_underlying(weight) / 100));
  }
  if (std::to_underlying(slant) != kUpright) {
    style = addStyle(std::move(style), wordAt(slantNames, std::to_underlying(slant)));
  }
  if (style.empty()) return std::string(kDefaultStyle);
  return style;
}

// The code points of text; ill-formed bytes count as U+FFFD.
std::u32string codePointsOf(std::string_view text) {
  std::u32string points;
  while (!text.empty()) {
    unicode::Decoded decoded = unicode::decodeFirst(text);
    points += decoded.codePoint;
    text.remove_prefix(decoded.length);
  }
  return points;
}

template <class Predicate>
std::string_view trimFront(std::string_view text, Predicate remove) {
  while (!text.empty()) {
    unicode::Decoded decoded = unicode::decodeFirst(text);
    if (!remove(decoded.codePoint)) break;
    text.remove_prefix(decoded.length);
  }
  return text;
}

template <class Predicate>
std::string_view trimBack(std::string_view text, Predicate remove) {
  while (!text.empty()) {
    unicode::Decoded decoded = unicode::decodeLast(text);
    if (!remove(decoded.codePoint)) break;
    text.remove_suffix(decoded.length);
  }
  return text;
}

// The PostScript name with the family's characters cut from both ends, as a set, not as a
// prefix: "Gothic-Italic" in family "Gothic" leaves "Ital", since 'c' and 'i' occur in it.
std::string fallbackStyleOf(std::string_view postScript, std::string_view familyName) {
  std::u32string family = codePointsOf(familyName);
  auto inFamily = [&](char32_t point) { return family.find(point) != std::u32string::npos; };
  std::string_view rest = trimBack(trimFront(postScript, inFamily), inFamily);
  rest = trimFront(rest, [](char32_t point) { return point == U'-'; });
  rest = trimBack(trimFront(rest, unicode::isWhiteSpace), unicode::isWhiteSpace);
  if (rest.empty()) return std::string(kDefaultStyle);
  return std::string(rest);
}

}  // namespace

std::string addStyle(std::string style, std::string_view word) {
  if (word.empty()) return style;
  if (!style.empty()) style += ' ';
  style += word;
  return style;
}

StyleNames makeStyleNames(std::string_view postScript, std::string_view fileName,
                          std::string_view familyName, FontStretch width, FontWeight weight,
                          FontSlant slant) {
  return StyleNames{
      .FontName = std::string(stripExtension(fileName)),
      .Style = styleOf(width, weight, slant),
      .FallbackStyle = fallbackStyleOf(postScript, familyName),
  };
}

}  // namespace vlet::records
