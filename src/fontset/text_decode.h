// The two text encodings of the sfnt 'name' records we read, decoded to UTF-8.
#pragma once

#include <string>

#include "sfnt/big_endian.h"

namespace vlet::fontset {

using sfnt::Bytes;

// UTF-16 big-endian (Unicode and Windows platform records). A surrogate without its partner,
// and a lone final byte, each become U+FFFD.
std::string utf16BeToUtf8(Bytes text);

// Macintosh Roman (Macintosh platform, encoding 0): bytes up to 0x7F are ASCII, the upper
// half maps through Apple's table, including 0xDB as the euro sign.
std::string macRomanToUtf8(Bytes text);

}  // namespace vlet::fontset
