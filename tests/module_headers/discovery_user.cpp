// Code that uses a header of the discovery module, for the check that only a target linking
// discovery compiles it.
#include "discovery/font_files.h"

namespace vlet::module_headers {

bool namesFontFile(std::string_view name) { return discovery::isFontFile(name); }

}  // namespace vlet::module_headers
