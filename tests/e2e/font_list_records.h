// What the font list's tests expect of its records, on every host. Tests only.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures.h"
#include "flat_json.h"
#include "http_client.h"

namespace vlet::e2e {

inline std::optional<Reply> listFonts() {
  return request(kPort, "GET", "/font/list?" + signedQuery("/font/list"));
}

inline std::string jsonText(const std::string& text) { return "\"" + text + "\""; }

// A path as the service writes it: with the host's separators, as a JSON string.
inline std::string jsonPath(std::filesystem::path path) {
  std::string escaped;
  for (char c : path.make_preferred().string()) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return jsonText(escaped);
}

inline FlatObject record(const std::string& postScript, const std::filesystem::path& path,
                         const std::string& family, int stretch, int weight, int slant,
                         const std::string& style) {
  std::string fileName = path.filename().string();
  return {{"PostScript", jsonText(postScript)},
          {"FileName", jsonText(fileName)},
          {"FontName", jsonText(fileName.substr(0, fileName.rfind('.')))},
          {"FamilyName", family},
          {"Stretch", std::to_string(stretch)},
          {"Weight", std::to_string(weight)},
          {"Slant", std::to_string(slant)},
          {"Style", jsonText(style)},
          {"Path", jsonPath(path)}};
}

inline std::vector<FlatObject> sorted(std::vector<FlatObject> objects) {
  std::sort(objects.begin(), objects.end());
  return objects;
}

}  // namespace vlet::e2e
