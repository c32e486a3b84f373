// The one reading of form-encoded queries, for the signature check and the handlers.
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

bool needsDecoding(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return c == '%' || c == '+'; });
}

// One name=value pair of a query, undecoded.
struct RawPair {
  std::string_view whole, name, value;
};

// Takes the next pair off the front of `rawQuery`.
RawPair nextPair(std::string_view& rawQuery) {
  // Not find_first_of: with a set of two it calls memchr once per character.
  const auto separator =
      std::ranges::find_if(rawQuery, [](char c) { return c == '&' || c == ';'; });
  const std::size_t end = separator == rawQuery.end()
                              ? std::string_view::npos
                              : static_cast<std::size_t>(separator - rawQuery.begin());
  const std::string_view pair = rawQuery.substr(0, end);
  rawQuery = end == std::string_view::npos ? std::string_view{} : rawQuery.substr(end + 1);
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return {pair, pair, {}};
  return {pair, pair.substr(0, equals), pair.substr(equals + 1)};
}

// Whether the raw component decodes (well-formed) to exactly `name`.
bool decodesTo(std::string_view raw, std::string_view name) {
  if (!needsDecoding(raw)) return raw == name;
  auto decoded = decodeComponent(raw);
  return decoded && *decoded == name;
}

}  // namespace

void findQueryValue(std::string_view rawQuery, std::string_view name, std::string& value) {
  while (!rawQuery.empty()) {
    const RawPair pair = nextPair(rawQuery);
    if (pair.whole.empty() || !decodesTo(pair.name, name)) continue;
    if (!needsDecoding(pair.value)) {
      value.assign(pair.value);
      return;
    }
    // A pair whose value does not decode is dropped, as parse drops it.
    if (auto decoded = decodeComponent(pair.value)) {
      value = std::move(*decoded);
      return;
    }
  }
  value.clear();
}

Query Query::parse(std::string_view rawQuery) {
  Query query;
  query.raw_.assign(rawQuery);
  return query;
}

std::string Query::get(std::string_view name) const {
  std::string value;
  findQueryValue(raw_, name, value);
  return value;
}

}  // namespace vlet::http
