// The font list as people read it: the service's JSON records turned into rows and printed
// as an aligned table, one face per line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vlet::client {

struct FontRow {
  std::string family;
  std::string style;
  int weight = 400;
  int stretch = 5;
  int slant = 0;
  std::string fileName;
};

// Reads the list's JSON: an array of objects with at least FamilyName, Style and FileName
// (strings) and Weight, Stretch and Slant (integers); other members are ignored. Fails with
// "read font list: not JSON", "read font list: not an array" or "read font list: record <n>
// lacks <member>" (n counted from 1).
[[nodiscard]] Result<std::vector<FontRow>> parseFontList(std::string_view json);

// A header line and one line per row, sorted by family, then style, then file name; columns
// FAMILY, STYLE, WEIGHT, WIDTH, SLANT and FILE, two spaces apart and padded by characters
// (not bytes), with no trailing spaces. Width and slant are words ("condensed", "italic");
// values outside their ranges stay numbers. Control characters in the names are shown
// escaped (terminalText).
std::string formatFontTable(std::vector<FontRow> rows);

}  // namespace vlet::client
