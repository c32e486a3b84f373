// Which files count as font files, the list of every installed font file, and the lookup of
// one installed font file by a name a client gives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vlet::gather {

// True when text, a full path or a bare name, ends in ".ttf", ".ttc" or ".otf" in any letter
// case.
bool isFontFile(std::string_view text);

// The full path of every font file below the system font directory, then below the user font
// directory, each in walk order (see walk.h). Duplicates stay. Whatever cannot be read is
// passed over, except when the process ran out of descriptors or memory on the way: then the
// walk's error (kind kOutOfResources) is returned, since the list would miss fonts that are
// there.
[[nodiscard]] Result<std::vector<std::string>> List();

// text without its extension: the part from the last dot to the end, when no '/' or '\\' comes
// after that dot.
std::string stripExtension(std::string_view text);

// Resolves a name from a client to one installed font file. A full path that names a font file
// the listing could list (below a font directory through real directories only, a regular
// file or a link to one) gives that path, absolute and cleaned; anything else is searched by
// its base name: an exact match (ignoring letter case) wins, else the font file with the
// shortest base name containing the name's base, the first in walk order on a tie. Fails with
// "cannot find font '<base name>' in user or system directories", or with the walk's error
// when the process ran out of descriptors or memory (see List).
[[nodiscard]] Result<std::string> Find(std::string_view name);

}  // namespace vlet::gather
