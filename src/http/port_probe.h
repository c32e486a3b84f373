// The probe that tells whether a TCP port can be listened on before the server is started
// there.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace vlet::http {

// Finds out whether a TCP listener can be opened on `host` (a literal IPv4 or IPv6 address)
// and `port`: resolves the address, opens, binds and listens as the server does, reads the
// local address and closes the listener again. Returns that address as "host:port" (IPv6
// hosts in brackets), or the error of the step that failed. The port is free again when this
// returns, so the answer is advisory.
[[nodiscard]] Result<std::string> probePort(std::string_view host, int port);

}  // namespace vlet::http
