// Form-encoded query parsing for the signature check and the handlers.
#include "http/query_string.h"

#include <algorithm>
#include <optional>

#include "http/percent_decoding.h"

namespace vlet::http {
namespace {

// Decodes one name or value; nothing when a '%' escape is malformed.
std::optional<std::string> decodeComponent(std::string_view text) {
  auto decoded = percentDecode(text, PlusSign::kAsSpace);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

}  // namespace

Query Query::parse(std::string_view rawQuery) {
  Query query;
  while (!rawQuery.empty()) {
    // Not find_first_of: with a set of two it calls memchr once per character.
    const auto separator =
        std::ranges::find_if(rawQuery, [](char c) { return c == '&' || c == ';'; });
    const std::size_t end = separator == rawQuery.end()
                                ? std::string_view::npos
                                : static_cast<std::size_t>(separator - rawQuery.begin());
    const std::string_view pair = rawQuery.substr(0, end);
    rawQuery = end == std::string_view::npos ? std::string_view{} : rawQuery.substr(end + 1);
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    const std::string_view rawName = pair.substr(0, equals);
    const std::string_view rawValue =
        equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
    auto name = decodeComponent(rawName);
    auto value = decodeComponent(rawValue);
    if (!name || !value) continue;
    query.pairs_.emplace_back(std::move(*name), std::move(*value));
  }
  return query;
}

std::string Query::get(std::string_view name) const { return std::string(view(name)); }

std::string_view Query::view(std::string_view name) const {
  for (const auto& [pairName, value] : pairs_)
    if (pairName == name) return value;
  return {};
}

}  // namespace vlet::http
