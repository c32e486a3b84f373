// Which files count as font files, and the list of every installed font file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vlet::discovery {

// True when text, a full path or a bare name, ends in ".ttf", ".ttc" or ".otf" in any letter
// case.
bool isFontFile(std::string_view text);

// The full path of every font file below the system font directory, then below the user font
// directory, each in walk order (see walk.h). Duplicates stay. Whatever cannot be read is
// passed over, except when the process ran out of descriptors or memory on the way: then the
// walk's error (kind kOutOfResources) is returned, since the list would miss fonts that are
// there.
[[nodiscard]] Result<std::vector<std::string>> listFontFiles();

}  // namespace vlet::discovery
