// The lookup of one installed font file by a name a client gives.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet::discovery {

// Resolves a name from a client to one installed font file. A full path that names a font file
// the listing could list (below a font directory through real directories only, a regular
// file or a link to one) gives that path, absolute and cleaned; anything else is searched by
// its base name: an exact match (ignoring letter case) wins, else the font file with the
// shortest base name containing the name's base, the first in walk order on a tie. Fails with
// "cannot find font '<base name>' in user or system directories", or with the walk's error
// when the process ran out of descriptors or memory (see listFontFiles).
[[nodiscard]] Result<std::string> findFontFile(std::string_view name);

// The first of findFontFile's rules alone: a full path that names a font file the listing could
// list gives that path, absolute and cleaned; anything else fails with findFontFile's text,
// "cannot find font '<base name>' in user or system directories". Walks no directory.
[[nodiscard]] Result<std::string> findListedFontFile(std::string_view path);

}  // namespace vlet::discovery
