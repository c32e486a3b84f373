// A font held in memory, shown to DirectWrite as a font file: a loader whose streams hand out
// the bytes in place, without a copy. DirectWrite's own in-memory loader comes only with the
// factory interface of Windows 10 version 1703 (IDWriteFactory5); ours needs the first one.
#pragma once

#include <dwrite.h>

#include "fontset/com_owner_windows.h"
#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

// The loader holds one font, so any key names it; DirectWrite wants a key all the same.
inline constexpr unsigned char kFontBytesKey = 0;

// A new loader over font, with its one reference held by the caller; it is released when the
// last reference to it or to a stream it made goes. font must outlive the loader and its
// streams. Throws only std::bad_alloc.
ComOwner<IDWriteFontFileLoader> newFontBytesLoader(Bytes font);

}  // namespace vlet::fontset
