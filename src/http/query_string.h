// The query string of a request: the value of one name, decoded the way HTML forms encode
// them. One lookup serves the signature check and the handlers alike.
#pragma once

#include <string>
#include <string_view>

namespace vlet::http {

// The value of the first pair named `name` in `rawQuery` (the text after '?'), written over
// `value` (whose memory is kept), or the empty text when there is none. The query splits into
// pairs at every '&' and ';', empty pairs are skipped, each pair splits at its first '=' (no
// '=' gives an empty value), and '+' decodes as a space and "%XX" as the byte XX. A pair whose
// name or value holds a '%' not followed by two hexadecimal digits is dropped; the other pairs
// still count. Only the pairs that could carry `name` are decoded, so the signature check
// looks up three values of every request without decoding the others. Never fails.
void findQueryValue(std::string_view rawQuery, std::string_view name, std::string& value);

// A request's query kept for the lookups of a handler.
class Query {
 public:
  // Keeps a copy of `rawQuery`; nothing is decoded before a lookup.
  static Query parse(std::string_view rawQuery);

  // What findQueryValue finds for `name`.
  std::string get(std::string_view name) const;

 private:
  std::string raw_;
};

}  // namespace vlet::http
