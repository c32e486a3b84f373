// Content-type sniffing for the font file endpoint: a file is announced with the type that
// its first 512 bytes show, following the WHATWG MIME Sniffing Standard.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace vlet::http {

inline constexpr std::size_t kSniffLength = 512;

// The content type of data whose first bytes are `head` (a shorter file is padded with zero
// bytes by the caller, and those zeros count). Tries, first match wins: HTML and XML after
// leading white space, PDF, PostScript, byte-order marks, images, audio and video, fonts,
// archives, WebAssembly; then "application/octet-stream" if any byte is a binary data byte,
// else "text/plain; charset=utf-8". Never fails.
std::string sniffContentType(std::span<const std::byte, kSniffLength> head);

}  // namespace vlet::http
