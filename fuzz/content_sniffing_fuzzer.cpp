// Any first bytes through content sniffing: it reads only the 512 bytes it is given (the buffer
// is exactly that long, so AddressSanitizer stops a read past it) and always names one of the
// types it knows.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "http/content_sniffing.h"

namespace {

constexpr std::array<std::string_view, 31> kKnownTypes = {"text/html; charset=utf-8",
                                                          "text/xml; charset=utf-8",
                                                          "application/pdf",
                                                          "application/postscript",
                                                          "text/plain; charset=utf-16be",
                                                          "text/plain; charset=utf-16le",
                                                          "text/plain; charset=utf-8",
                                                          "image/x-icon",
                                                          "image/bmp",
                                                          "image/gif",
                                                          "image/webp",
                                                          "image/png",
                                                          "image/jpeg",
                                                          "audio/aiff",
                                                          "audio/mpeg",
                                                          "application/ogg",
                                                          "audio/midi",
                                                          "video/avi",
                                                          "audio/wave",
                                                          "video/mp4",
                                                          "application/vnd.ms-fontobject",
                                                          "font/ttf",
                                                          "font/otf",
                                                          "font/collection",
                                                          "font/woff",
                                                          "font/woff2",
                                                          "application/x-gzip",
                                                          "application/zip",
                                                          "application/x-rar-compressed",
                                                          "application/wasm",
                                                          "application/octet-stream"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Zero padding, as the file route pads a short file.
  auto head = std::make_unique<std::byte[]>(vlet::http::kSniffLength);
  std::memcpy(head.get(), data, std::min(size, vlet::http::kSniffLength));
  const std::string type = vlet::http::sniffContentType(
      std::span<const std::byte, vlet::http::kSniffLength>(head.get(), vlet::http::kSniffLength));
  vlet::fuzz::check(std::ranges::find(kKnownTypes, type) != kKnownTypes.end(),
                    "the type is one of the known ones");
  return 0;
}
