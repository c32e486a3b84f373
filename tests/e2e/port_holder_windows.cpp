// How a program on Windows usually opens a listener, for PortHolder.
#include "port_holder.h"

namespace vlet::e2e::host {

// Nothing: SO_REUSEADDR would let the holder share a bound port on Windows, and TIME_WAIT does
// not keep a listener from binding there.
void setUsualListenerOptions(boost::asio::ip::tcp::acceptor&) {}

}  // namespace vlet::e2e::host
