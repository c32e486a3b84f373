// Text from the service made safe to show on a terminal: a name or a message that carries
// control characters must not retitle, clear or reprogram the terminal it is printed on.
#pragma once

#include <string>
#include <string_view>

namespace vlet::client {

// `text` with every control character written out: C0 controls and DEL as "\xNN", C1
// controls (U+0080 to U+009F) as "\u00NN", and every byte that is not part of well-formed
// UTF-8 as "\xNN". Everything else, a backslash too, stays as it is.
std::string terminalText(std::string_view text);

}  // namespace vlet::client
