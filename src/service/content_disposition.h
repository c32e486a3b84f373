// The Content-Disposition header of a font sent as a download, built in one place so that the
// file and face routes name their downloads alike, whatever bytes the requested name holds.
#pragma once

#include <string>
#include <string_view>

namespace vlet {

// "attachment; filename=NAME" for a name of plain ASCII, byte for byte as clients have always
// received it. Control bytes are replaced with "_" first. A name that then holds a ";", a '"',
// a "\", a space or a byte above 127 is sent as RFC 6266 describes instead:
// `attachment; filename="STAND-IN"; filename*=UTF-8''ENCODED`, where STAND-IN is the name
// with "_" for each '"', "\" and non-ASCII character, for clients that know no more, and
// ENCODED is every byte of the name but RFC 5987's attr-chars percent-encoded.
std::string attachmentDisposition(std::string_view fileName);

}  // namespace vlet
