// The query string of a request as name/value pairs, decoded the way HTML forms encode them.
#pragma once

#include <boost/container/small_vector.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace vlet::http {

class Query {
 public:
  // Splits `rawQuery` (the text after '?') into pairs at every '&' and ';', skips empty
  // pairs, splits each at its first '=' (no '=' gives an empty value) and decodes '+' as a
  // space and "%XX" as the byte XX. A pair whose name or value holds a '%' not followed by
  // two hexadecimal digits is dropped; the other pairs still count. Never fails.
  static Query parse(std::string_view rawQuery);

  // The value of the first pair named `name`, or the empty text when there is none.
  std::string get(std::string_view name) const;

 private:
  // A signed request carries three or four pairs: those take no memory of their own.
  boost::container::small_vector<std::pair<std::string, std::string>, 4> pairs_;
};

// What Query::parse(rawQuery).get(name) gives, written over `value` (whose memory is kept),
// found without decoding the pairs of other names: the signature check looks up three values
// of every request this way.
void findQueryValue(std::string_view rawQuery, std::string_view name, std::string& value);

}  // namespace vlet::http
