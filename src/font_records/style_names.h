// Style naming: the texts a face is shown with that the font library does not deliver, made
// from its file name, its two names and its width, weight and slant.
#pragma once

#include <string>
#include <string_view>

#include "font_records/font_record.h"

namespace vlet::records {

struct StyleNames {
  std::string FontName;       // the file name without its extension
  std::string Style;          // width, weight and slant words, or "Regular"
  std::string FallbackStyle;  // the PostScript name less the family's characters, or "Regular"
};

// Never fails. A width outside 0..9, a weight whose hundreds fall outside 0..10 or a slant
// outside 0..2 has no word and adds none.
StyleNames makeStyleNames(std::string_view postScript, std::string_view fileName,
                          std::string_view familyName, FontStretch width, FontWeight weight,
                          FontSlant slant);

// Adds word to style, one space between them; an empty word adds nothing.
std::string addStyle(std::string style, std::string_view word);

}  // namespace vlet::records
