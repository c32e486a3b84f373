#include "service/font_list.h"

#include <string_view>
#include <unordered_set>

#include "lib/skfont.h"

namespace vlet {
namespace {

using Family = lib::FontFamilyTable::mapped_type;

bool hasStyleConflict(const Family& family) {
  std::unordered_set<std::string_view> seen;
  for (const auto& [postScript, record] : family)
    if (!seen.insert(record->Style).second) return true;
  return false;
}

}  // namespace

void readFontFiles(const std::vector<std::string>& paths, lib::FontFamilyTable& table) {
  // A broken file is left out without a word: its error is not for the client.
  for (const auto& path : paths) std::ignore = lib::SkFontType(path, table);
}

std::vector<const lib::FontInfo*> resolveStyles(lib::FontFamilyTable& table) {
  std::vector<const lib::FontInfo*> records;
  for (auto& [familyName, family] : table) {
    bool conflict = hasStyleConflict(family);
    for (auto& [postScript, record] : family) {
      if (conflict) record->Style = record->StyleBk;
      records.push_back(record.get());
    }
  }
  return records;
}

std::string encodeFontList(const std::vector<const lib::FontInfo*>& records) {
  std::string json = "[";
  for (const auto* record : records) {
    if (json.size() > 1) json += ',';
    lib::appendFontInfoJson(json, *record);
  }
  json += ']';
  return json;
}

}  // namespace vlet
