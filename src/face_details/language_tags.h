// Windows language IDs (LCIDs) of 'name' records as BCP 47 language tags.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vlet::details {

// The tag Microsoft's [MS-LCID] table gives the Windows language ID lcid ("en-US" for 0x0409),
// for every language ID the OpenType 'name' table chapter lists; nothing for any other.
[[nodiscard]] std::optional<std::string_view> windowsLanguageTag(std::uint16_t lcid);

}  // namespace vlet::details
