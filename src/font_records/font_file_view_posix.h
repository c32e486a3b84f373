// Reading of a font file only what FreeType reads when it opens every face of it from memory,
// into a buffer laid out like the file. A face's record needs a few kilobytes of a font ('name',
// 'OS/2', 'head'), and opening a TrueType face reads little more (the table directory, 'cmap',
// 'maxp', 'hhea', 'post', 'kern' and such), while outlines, metrics and layout tables, most of
// a font's bytes, are only located. Reading the rest would copy them for nothing. A CFF font's
// outlines are in the table whose offsets opening follows, so such a font is read whole.
#pragma once

#include <cstddef>
#include <span>

#include "base/error.h"
#include "base/file.h"

namespace vlet::records {

// Reads into layout, which has the size of the open file and stands for its bytes from offset
// 0, every part of the file that opening its faces reads: a collection's header, each face's
// offset table and table records, and every table but those holding outlines, metrics, layout
// and signatures, each with a few hundred bytes after it for readers that trust a damaged
// length. Parts close to each other are read in one call. The other bytes of layout are left
// as they were. A file that does not begin as a TrueType, OpenType or collection file does,
// whose directories claim more records than its bytes justify, or that has a 'CFF ' or 'CFF2'
// table (whose offsets FreeType follows anywhere in the file), is read whole. Fails with
// the cause, "the file changed while it was read" when it ends before its size.
[[nodiscard]] Result<void> readPartsFreeTypeOpens(const File& file, std::span<std::byte> layout);

}  // namespace vlet::records
