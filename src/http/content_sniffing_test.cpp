#include "http/content_sniffing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace vlet::http {
namespace {

using namespace std::string_view_literals;
using Head = std::array<std::byte, kSniffLength>;

// `bytes` placed at `offset`, `fill` everywhere else: what the handler's zeroed buffer holds
// after reading a file.
Head makeHead(std::string_view bytes, std::size_t offset = 0, char fill = '\0') {
  Head head;
  head.fill(static_cast<std::byte>(fill));
  for (std::size_t i = 0; i < bytes.size(); ++i)
    head[offset + i] = static_cast<std::byte>(bytes[i]);
  return head;
}

TEST(Sniff, ContentTypes) {
  struct Case {
    const char* name;
    Head head;
    std::string_view type;
  };
  const Case cases[] = {
      // Fonts, in the order they are tried.
      {"embedded opentype", makeHead("LP", 34), "application/vnd.ms-fontobject"},
      {"truetype", makeHead("\x00\x01\x00\x00\x00\x0c\x00\x80"sv), "font/ttf"},
      {"short truetype padded with zeros", makeHead("\x00\x01"sv), "font/ttf"},
      {"opentype with cff outlines", makeHead("OTTO\x00\x0a"sv), "font/otf"},
      {"collection", makeHead("ttcf\x00\x01\x00\x00"sv), "font/collection"},
      {"woff", makeHead("wOFF\x00\x01\x00\x00"sv), "font/woff"},
      {"woff2", makeHead("wOF2\x00\x01\x00\x00"sv), "font/woff2"},
      {"LP at 34 wins over a truetype start",
       [] {
         Head head = makeHead("\x00\x01\x00\x00"sv);
         head[34] = std::byte{'L'};
         head[35] = std::byte{'P'};
         return head;
       }(),
       "application/vnd.ms-fontobject"},
      {"LP elsewhere is no font", makeHead("LP", 33, ' '), "text/plain; charset=utf-8"},

      // Nothing recognised: the text test decides.
      {"empty file", makeHead(""), "application/octet-stream"},
      {"plain text filling the buffer", makeHead("", 0, 'a'), "text/plain; charset=utf-8"},
      {"text with tab, lf, ff, cr, esc", makeHead("a\tb\nc\fd\re\x1b", 0, ' '),
       "text/plain; charset=utf-8"},
      {"vertical tab is binary", makeHead("a\vb", 0, ' '), "application/octet-stream"},
      {"short text padded with zeros", makeHead("hello"), "application/octet-stream"},

      // Markup after leading white space, letters in any case, ended by space or '>'.
      {"html after white space", makeHead(" \t\r\n\f<html>", 0, ' '), "text/html; charset=utf-8"},
      {"doctype lower case", makeHead("<!doctype html>"), "text/html; charset=utf-8"},
      {"h1 with space", makeHead("<h1 "), "text/html; charset=utf-8"},
      {"comment", makeHead("<!-- x -->", 0, ' '), "text/html; charset=utf-8"},
      {"tag without terminating byte", makeHead("<htmlx>", 0, ' '), "text/plain; charset=utf-8"},
      {"xml", makeHead("\n<?xml version", 0, ' '), "text/xml; charset=utf-8"},
      {"xml is case-sensitive", makeHead("<?XML", 0, ' '), "text/plain; charset=utf-8"},
      {"pdf", makeHead("%PDF-1.7"), "application/pdf"},
      {"pdf not after white space", makeHead(" %PDF-1.7", 0, ' '), "text/plain; charset=utf-8"},
      {"postscript", makeHead("%!PS-Adobe-3.0"), "application/postscript"},

      {"utf-16be bom", makeHead("\xFE\xFF"), "text/plain; charset=utf-16be"},
      {"utf-16le bom", makeHead("\xFF\xFE"), "text/plain; charset=utf-16le"},
      {"utf-8 bom", makeHead("\xEF\xBB\xBF"), "text/plain; charset=utf-8"},

      {"png", makeHead("\x89PNG\r\n\x1A\n"), "image/png"},
      {"jpeg", makeHead("\xFF\xD8\xFF\xE0"), "image/jpeg"},
      {"gif", makeHead("GIF89a"), "image/gif"},
      {"webp", makeHead("RIFF\x10\x20\x30\x40WEBPVP8 "), "image/webp"},
      {"icon", makeHead("\x00\x00\x01\x00"sv), "image/x-icon"},
      {"wave", makeHead("RIFF\x10\x20\x30\x40WAVE"), "audio/wave"},
      {"ogg", makeHead("OggS"), "application/ogg"},
      {"mp4 major brand",
       makeHead("\x00\x00\x00\x18"
                "ftypmp42"sv),
       "video/mp4"},
      {"mp4 compatible brand",
       makeHead("\x00\x00\x00\x18"
                "ftypisom\x00\x00\x02\x00"
                "mp41"sv),
       "video/mp4"},
      {"ftyp box without mp4 brand",
       makeHead("\x00\x00\x00\x18"
                "ftypqt  "sv),
       "application/octet-stream"},

      {"gzip", makeHead("\x1F\x8B\x08"), "application/x-gzip"},
      {"zip", makeHead("PK\x03\x04"), "application/zip"},
      {"rar", makeHead("Rar!\x1A\x07\x00"sv), "application/x-rar-compressed"},
      {"webassembly",
       makeHead("\x00"
                "asm\x01\x00\x00\x00"sv),
       "application/wasm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sniffContentType(c.head), c.type);
  }
}

}  // namespace
}  // namespace vlet::http
