// The font directories are not watched on Windows yet (ReadDirectoryChangesW is to come), so
// the service offers no /font/events there rather than a stream that would never speak.
#include "service/events_handler.h"

namespace vlet {

std::optional<http::Handler> fontEventsEndpoint() { return std::nullopt; }

}  // namespace vlet
