// Any bytes as a font file and any face index through the details readers: the answer must be
// one line of valid JSON, an object with every member in place and of its kind, whatever the
// tables claim.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "face_details/face_details.h"
#include "fuzz_check.h"

namespace {

using vlet::fuzz::check;
using Json = nlohmann::json;

bool isTextOrNull(const Json& value) { return value.is_null() || value.is_string(); }

void checkShape(const Json& details) {
  check(details.is_object() && details.size() == 25, "an object of 25 members");
  for (const char* name : {"FullName", "TypographicFamily", "TypographicSubfamily", "Version",
                           "Manufacturer", "Designer", "License", "LicenseURL", "Vendor",
                           "Format", "Embedding"}) {
    check(details.contains(name) && isTextOrNull(details[name]), "names are text or null", name);
  }
  for (const char* name : {"Glyphs", "UnitsPerEm"}) {
    check(details[name].is_null() || details[name].is_number_unsigned(), "counts are numbers");
  }
  check(details["Monospace"].is_null() || details["Monospace"].is_boolean(), "Monospace");
  check(details["LocalizedFamilies"].is_object(), "LocalizedFamilies is an object");
  for (const char* name : {"Color", "Axes", "Instances", "Features", "Scripts", "Unicode"}) {
    check(details[name].is_array(), "lists are arrays", name);
  }
  for (const Json& axis : details["Axes"]) {
    check(axis["Tag"].is_string() && isTextOrNull(axis["Name"]) && axis["Min"].is_number() &&
              axis["Default"].is_number() && axis["Max"].is_number() &&
              axis["Hidden"].is_boolean(),
          "an axis has its six members");
  }
  for (const Json& instance : details["Instances"]) {
    check(isTextOrNull(instance["Name"]) && isTextOrNull(instance["PostScript"]) &&
              instance["Coordinates"].is_object(),
          "an instance has its three members");
  }
  std::uint64_t previousEnd = 0;
  bool first = true;
  for (const Json& range : details["Unicode"]) {
    check(range.is_array() && range.size() == 2, "a range is a pair");
    auto low = range[0].get<std::uint64_t>();
    auto high = range[1].get<std::uint64_t>();
    check(low <= high && high <= 0x10FFFF, "a range is ordered and inside Unicode");
    check(first || low > previousEnd + 1, "ranges are sorted, apart and not adjacent");
    previousEnd = high;
    first = false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The face index comes from the last byte, so that the font's own bytes stay where its
  // offsets point.
  std::uint32_t faceIndex = size > 0 ? data[size - 1] % 4 : 0;
  std::span<const std::uint8_t> file(data, size);
  vlet::details::BytesTableSource source(file, faceIndex);
  std::string json = vlet::details::detailsJson({"PS", "Family", "/fonts/f.ttf", faceIndex}, source);
  check(json.find('\n') == std::string::npos && json.find('\r') == std::string::npos,
        "the answer is one line");
  Json parsed = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  check(!parsed.is_discarded(), "the answer is valid JSON", json.substr(0, 400));
  checkShape(parsed);
  return 0;
}
