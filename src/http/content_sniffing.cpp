// The WHATWG MIME Sniffing Standard's pattern tables in the order the font endpoint tries
// them, plus its MP4 box check. The WebM and frame-based MP3 checks are left out: the
// standard's own text for them is ambiguous, and a guess would mislabel files.
#include "http/content_sniffing.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace vlet::http {
namespace {

using namespace std::string_view_literals;

// One row of the standard's tables. An empty mask means every byte must be equal.
struct Signature {
  std::string_view pattern;
  std::string_view mask;
  bool skipWhitespace = false;  // leading white space bytes are ignored
  bool tagTerminated = false;   // the pattern must be followed by a tag-terminating byte
  std::string_view type;
};

constexpr std::string_view kHtml = "text/html; charset=utf-8";

// HTML rows compare letters case-insensitively through the 0xDF mask, as the standard does.
constexpr Signature kSignatures[] = {
    {"<!DOCTYPE HTML", "\xFF\xFF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xFF\xDF\xDF\xDF\xDF", true, true,
     kHtml},
    {"<HTML", "\xFF\xDF\xDF\xDF\xDF", true, true, kHtml},
    {"<HEAD", "\xFF\xDF\xDF\xDF\xDF", true, true, kHtml},
    {"<SCRIPT", "\xFF\xDF\xDF\xDF\xDF\xDF\xDF", true, true, kHtml},
    {"<IFRAME", "\xFF\xDF\xDF\xDF\xDF\xDF\xDF", true, true, kHtml},
    {"<H1", "\xFF\xDF\xFF", true, true, kHtml},
    {"<DIV", "\xFF\xDF\xDF\xDF", true, true, kHtml},
    {"<FONT", "\xFF\xDF\xDF\xDF\xDF", true, true, kHtml},
    {"<TABLE", "\xFF\xDF\xDF\xDF\xDF\xDF", true, true, kHtml},
    {"<A", "\xFF\xDF", true, true, kHtml},
    {"<STYLE", "\xFF\xDF\xDF\xDF\xDF\xDF", true, true, kHtml},
    {"<TITLE", "\xFF\xDF\xDF\xDF\xDF\xDF", true, true, kHtml},
    {"<B", "\xFF\xDF", true, true, kHtml},
    {"<BODY", "\xFF\xDF\xDF\xDF\xDF", true, true, kHtml},
    {"<BR", "\xFF\xDF\xDF", true, true, kHtml},
    {"<P", "\xFF\xDF", true, true, kHtml},
    {"<!--", "", true, true, kHtml},
    {"<?xml", "", true, false, "text/xml; charset=utf-8"},
    {"%PDF-", "", false, false, "application/pdf"},
    {"%!PS-Adobe-", "", false, false, "application/postscript"},
    // Byte-order marks.
    {"\xFE\xFF", "", false, false, "text/plain; charset=utf-16be"},
    {"\xFF\xFE", "", false, false, "text/plain; charset=utf-16le"},
    {"\xEF\xBB\xBF", "", false, false, "text/plain; charset=utf-8"},
    // Images.
    {"\x00\x00\x01\x00"sv, "", false, false, "image/x-icon"},
    {"\x00\x00\x02\x00"sv, "", false, false, "image/x-icon"},
    {"BM", "", false, false, "image/bmp"},
    {"GIF87a", "", false, false, "image/gif"},
    {"GIF89a", "", false, false, "image/gif"},
    {"RIFF\x00\x00\x00\x00WEBPVP"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv,
     false, false, "image/webp"},
    {"\x89PNG\x0D\x0A\x1A\x0A", "", false, false, "image/png"},
    {"\xFF\xD8\xFF", "", false, false, "image/jpeg"},
    // Audio and video; the MP4 box check runs right after these rows.
    {"FORM\x00\x00\x00\x00\x41IFF"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, false,
     false, "audio/aiff"},
    {"ID3", "", false, false, "audio/mpeg"},
    {"OggS\x00"sv, "", false, false, "application/ogg"},
    {"MThd\x00\x00\x00\x06"sv, "", false, false, "audio/midi"},
    {"RIFF\x00\x00\x00\x00\x41VI "sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, false,
     false, "video/avi"},
    {"RIFF\x00\x00\x00\x00WAVE"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, false,
     false, "audio/wave"},
};

// Fonts, archives and WebAssembly, tried after the MP4 box check.
constexpr Signature kLaterSignatures[] = {
    // Embedded OpenType: any 34 bytes, then "LP".
    {"\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0LP"sv,
     "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xFF\xFF"sv, false, false,
     "application/vnd.ms-fontobject"},
    {"\x00\x01\x00\x00"sv, "", false, false, "font/ttf"},
    {"OTTO", "", false, false, "font/otf"},
    {"ttcf", "", false, false, "font/collection"},
    {"wOFF", "", false, false, "font/woff"},
    {"wOF2", "", false, false, "font/woff2"},
    {"\x1F\x8B\x08", "", false, false, "application/x-gzip"},
    {"PK\x03\x04", "", false, false, "application/zip"},
    // RAR 4 and RAR 5 archives begin with "Rar!"; the standard's table has a space in place
    // of the '!', which no RAR file carries.
    {"Rar!\x1A\x07\x00"sv, "", false, false, "application/x-rar-compressed"},
    {"Rar!\x1A\x07\x01\x00"sv, "", false, false, "application/x-rar-compressed"},
    {"\x00"
     "asm"sv,
     "", false, false, "application/wasm"},
};

constexpr bool hasMatchingMasks(std::span<const Signature> table) {
  return std::ranges::all_of(table, [](const Signature& signature) {
    return signature.mask.empty() || signature.mask.size() == signature.pattern.size();
  });
}
static_assert(hasMatchingMasks(kSignatures) && hasMatchingMasks(kLaterSignatures));
static_assert(kLaterSignatures[0].pattern.size() == 36, "\"LP\" sits at offsets 34 and 35");

constexpr std::string_view kMp4 = "video/mp4";

bool isWhitespaceByte(unsigned char byte) {
  return byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

bool isTagTerminatingByte(unsigned char byte) { return byte == 0x20 || byte == 0x3E; }

// The standard's binary data bytes: controls other than TAB, LF, FF, CR and ESC.
bool isBinaryDataByte(unsigned char byte) {
  return byte <= 0x08 || byte == 0x0B || (byte >= 0x0E && byte <= 0x1A) ||
         (byte >= 0x1C && byte <= 0x1F);
}

using Bytes = std::span<const unsigned char>;

// The standard's pattern matching algorithm.
bool matches(Bytes data, const Signature& signature) {
  std::size_t start = 0;
  if (signature.skipWhitespace)
    while (start < data.size() && isWhitespaceByte(data[start])) ++start;
  const std::string_view pattern = signature.pattern;
  const std::size_t needed = pattern.size() + (signature.tagTerminated ? 1 : 0);
  if (data.size() - start < needed) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const auto mask = signature.mask.empty() ? 0xFF : static_cast<unsigned char>(signature.mask[i]);
    if ((data[start + i] & mask) != static_cast<unsigned char>(pattern[i])) return false;
  }
  return !signature.tagTerminated || isTagTerminatingByte(data[start + pattern.size()]);
}

std::uint32_t readBigEndian32(Bytes data, std::size_t at) {
  return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
         (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

bool isMp4BrandAt(Bytes data, std::size_t at) {
  return data[at] == 'm' && data[at + 1] == 'p' && data[at + 2] == '4';
}

// The standard's "matches the signature for MP4": an "ftyp" box whose major brand or one
// of its compatible brands starts with "mp4".
bool isMp4(Bytes data) {
  constexpr std::size_t kMinimum = 12;
  if (data.size() < kMinimum) return false;
  const std::uint32_t boxSize = readBigEndian32(data, 0);
  if (data.size() < boxSize || boxSize % 4 != 0) return false;
  if (data[4] != 'f' || data[5] != 't' || data[6] != 'y' || data[7] != 'p') return false;
  if (isMp4BrandAt(data, 8)) return true;
  // Compatible brands start after the major brand and the minor version.
  for (std::size_t at = 16; at < boxSize; at += 4)
    if (isMp4BrandAt(data, at)) return true;
  return false;
}

const Signature* firstMatch(Bytes data, std::span<const Signature> table) {
  const auto found = std::ranges::find_if(
      table, [&](const Signature& signature) { return matches(data, signature); });
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

std::string sniffContentType(std::span<const std::byte, kSniffLength> head) {
  const Bytes data(reinterpret_cast<const unsigned char*>(head.data()), head.size());
  if (const Signature* found = firstMatch(data, kSignatures)) return std::string(found->type);
  if (isMp4(data)) return std::string(kMp4);
  if (const Signature* found = firstMatch(data, kLaterSignatures)) return std::string(found->type);
  if (std::ranges::any_of(data, isBinaryDataByte)) return "application/octet-stream";
  return "text/plain; charset=utf-8";
}

}  // namespace vlet::http
