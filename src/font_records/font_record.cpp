// Filing records and writing one record as JSON.
#include "font_records/font_record.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "font_records/json_string.h"

namespace vlet::records {
namespace {

void appendInteger(std::string& out, std::int64_t value) {
  char digits[24];
  // 24 bytes hold every int64, sign included, so to_chars cannot fail here.
  auto converted = std::to_chars(std::begin(digits), std::end(digits), value);
  out.append(digits, converted.ptr);
}

void appendTextMember(std::string& out, std::string_view name, std::string_view value) {
  appendJsonString(out, name);
  out += ':';
  appendJsonString(out, value);
}

void appendIntegerMember(std::string& out, std::string_view name, std::int64_t value) {
  appendJsonString(out, name);
  out += ':';
  appendInteger(out, value);
}

}  // namespace

void fileFace(FontFamilyTable& table, std::shared_ptr<FontRecord> record) {
  auto& family = table[record->FamilyName];
  family.insert_or_assign(record->PostScript, std::move(record));
}

void appendFontInfoJson(std::string& out, const FontInfo& info) {
  out += '{';
  appendTextMember(out, "PostScript", info.PostScript);
  out += ',';
  appendTextMember(out, "FileName", info.FileName);
  out += ',';
  appendTextMember(out, "FontName", info.FontName);
  out += ',';
  appendTextMember(out, "FamilyName", info.FamilyName);
  out += ',';
  appendIntegerMember(out, "Stretch", std::to_underlying(info.Stretch));
  out += ',';
  appendIntegerMember(out, "Weight", std::to_underlying(info.Weight));
  out += ',';
  appendIntegerMember(out, "Slant", std::to_underlying(info.Slant));
  out += ',';
  appendTextMember(out, "Style", info.Style);
  out += ',';
  appendTextMember(out, "Path", info.Path);
  out += '}';
}

}  // namespace vlet::records
