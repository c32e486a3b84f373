// Any texts and numbers through the JSON writer: the record's JSON must parse, give back each
// text with every byte that is not part of well-formed UTF-8 replaced by U+FFFD, and show none
// of the characters a browser could read as markup or as a line end in script.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "font_records/font_record.h"
#include "font_records/json_string.h"
#include "fuzz_check.h"
#include "utf8_reference.h"

namespace {

using vlet::fuzz::check;

void checkNothingReadsAsMarkup(std::string_view json) {
  check(json.find_first_of("<>&") == std::string_view::npos, "no raw < > &");
  check(json.find("\xE2\x80\xA8") == std::string_view::npos &&
            json.find("\xE2\x80\xA9") == std::string_view::npos,
        "no raw U+2028 or U+2029");
  for (unsigned char c : json) check(c >= 0x20, "no raw control byte");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  vlet::records::FontInfo info;
  info.PostScript = input.ConsumeRandomLengthString(64);
  info.FileName = input.ConsumeRandomLengthString(64);
  info.FontName = input.ConsumeRandomLengthString(64);
  info.FamilyName = input.ConsumeRandomLengthString(64);
  info.Stretch = vlet::records::FontStretch{input.ConsumeIntegral<std::int64_t>()};
  info.Weight = vlet::records::FontWeight{input.ConsumeIntegral<std::int64_t>()};
  info.Slant = vlet::records::FontSlant{input.ConsumeIntegral<std::int64_t>()};
  info.Style = input.ConsumeRandomLengthString(64);
  info.Path = input.ConsumeRemainingBytesAsString();

  std::string json;
  vlet::records::appendFontInfoJson(json, info);
  checkNothingReadsAsMarkup(json);
  const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  check(parsed.is_object() && parsed.size() == 9, "the record parses as an object of nine");

  const std::pair<const char*, const std::string*> texts[] = {
      {"PostScript", &info.PostScript}, {"FileName", &info.FileName}, {"FontName", &info.FontName},
      {"FamilyName", &info.FamilyName}, {"Style", &info.Style},       {"Path", &info.Path}};
  for (const auto& [name, text] : texts) {
    check(parsed.contains(name) && parsed[name].is_string(), "each text member is a string");
    check(parsed[name].get<std::string>() == vlet::fuzz::withReplacements(*text),
          "each text reads back with its ill-formed bytes replaced");
  }
  check(parsed["Stretch"] == static_cast<std::int64_t>(info.Stretch) &&
            parsed["Weight"] == static_cast<std::int64_t>(info.Weight) &&
            parsed["Slant"] == static_cast<std::int64_t>(info.Slant),
        "the numbers read back unchanged");
  return 0;
}
