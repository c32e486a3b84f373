// Which failures of accepting a connection pass (the server waits a moment and accepts again)
// and which end serving on the address. Internal to the HTTP layer.
#pragma once

#include <boost/system/error_code.hpp>

namespace vlet::http {

// True for failures that say nothing about the listener itself: the process or the system is
// short of descriptors or memory for a moment, or one connection died before it was taken.
bool isPassingAcceptFailure(const boost::system::error_code& ec);

// True for a connection that died before it was taken, where the host reports that as a
// failure of accepting: the next accept takes the next connection, at once.
bool isConnectionGoneBeforeTaken(const boost::system::error_code& ec);

// True for the shortages of descriptors (in the process or the system) and of socket buffers,
// which closing connections relieves.
bool isDescriptorShortage(const boost::system::error_code& ec);

namespace host {
// Those of the passing failures that only this host reports.
bool isPassingAcceptFailure(const boost::system::error_code& ec);
}  // namespace host

}  // namespace vlet::http
