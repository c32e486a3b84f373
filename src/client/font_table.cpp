#include "client/font_table.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <tuple>

#include "client/terminal_text.h"

namespace vlet::client {
namespace {

using Json = nlohmann::json;

// The width classes 1 to 9 of the OpenType OS/2 table (usWidthClass).
constexpr std::array<std::string_view, 9> kWidthNames{
    "ultra-condensed", "extra-condensed", "condensed",      "semi-condensed", "normal",
    "semi-expanded",   "expanded",        "extra-expanded", "ultra-expanded"};
constexpr std::array<std::string_view, 3> kSlantNames{"upright", "italic", "oblique"};

template <std::size_t N>
std::string nameOrNumber(const std::array<std::string_view, N>& names, int first, int value) {
  if (value < first || value >= first + static_cast<int>(N)) return std::to_string(value);
  return std::string(names[static_cast<std::size_t>(value - first)]);
}

// Characters, not bytes: a UTF-8 continuation byte starts no character.
std::size_t displayLength(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

Result<void> readMember(const Json& record, const char* name, std::string& out) {
  auto it = record.find(name);
  if (it == record.end() || !it->is_string()) return fail(name);
  out = it->get<std::string>();
  return {};
}

Result<void> readMember(const Json& record, const char* name, int& out) {
  auto it = record.find(name);
  if (it == record.end() || !it->is_number_integer()) return fail(name);
  out = it->get<int>();
  return {};
}

Result<FontRow> readRow(const Json& record) {
  FontRow row;
  if (!record.is_object()) return fail("is not an object");
  for (auto read :
       {readMember(record, "FamilyName", row.family), readMember(record, "Style", row.style),
        readMember(record, "FileName", row.fileName), readMember(record, "Weight", row.weight),
        readMember(record, "Stretch", row.stretch), readMember(record, "Slant", row.slant)}) {
    if (!read) return fail("lacks " + read.error().text);
  }
  return row;
}

}  // namespace

Result<std::vector<FontRow>> parseFontList(std::string_view json) {
  const Json list = Json::parse(json, nullptr, false);
  if (list.is_discarded()) return fail("read font list: not JSON");
  if (!list.is_array()) return fail("read font list: not an array");
  std::vector<FontRow> rows;
  rows.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto row = readRow(list[i]);
    if (!row)
      return fail("read font list: record " + std::to_string(i + 1) + " " + row.error().text);
    rows.push_back(std::move(*row));
  }
  return rows;
}

std::string formatFontTable(std::vector<FontRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const FontRow& a, const FontRow& b) {
    return std::tie(a.family, a.style, a.fileName) < std::tie(b.family, b.style, b.fileName);
  });
  using Line = std::array<std::string, 6>;
  std::vector<Line> lines{{"FAMILY", "STYLE", "WEIGHT", "WIDTH", "SLANT", "FILE"}};
  for (const auto& row : rows)
    lines.push_back({terminalText(row.family), terminalText(row.style),
                     std::to_string(row.weight), nameOrNumber(kWidthNames, 1, row.stretch),
                     nameOrNumber(kSlantNames, 0, row.slant), terminalText(row.fileName)});

  std::array<std::size_t, 6> widths{};
  for (const auto& line : lines)
    for (std::size_t column = 0; column < line.size(); ++column)
      widths[column] = std::max(widths[column], displayLength(line[column]));

  std::string table;
  for (const auto& line : lines) {
    std::string text;
    for (std::size_t column = 0; column < line.size(); ++column) {
      text += line[column];
      if (column + 1 < line.size())
        text.append(widths[column] - displayLength(line[column]) + 2, ' ');
    }
    // An empty last column would leave the padding before it behind.
    while (text.ends_with(' ')) text.pop_back();
    table += text + "\n";
  }
  return table;
}

}  // namespace vlet::client
