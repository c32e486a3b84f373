// Compact JSON text with HTML-sensitive characters escaped, so a response can never be
// read as markup by a browser that guesses its type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vlet::records {

// Appends text as a JSON string: quotes, backslash escapes for '"' and '\\', \n \r \t,
// \u00xx for other control bytes and for < > &, \u2028 and \u2029, and \ufffd for each byte
// that is not part of well-formed UTF-8. Everything else is copied unchanged.
void appendJsonString(std::string& out, std::string_view text);

std::string jsonString(std::string_view text);

}  // namespace vlet::records
