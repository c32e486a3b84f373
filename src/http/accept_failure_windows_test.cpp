// The codes Windows reports for a failed accept, from creating the socket to take the
// connection (Winsock codes) or from the completion port (system codes).
#include <gtest/gtest.h>
#include <winsock2.h>

#include "http/accept_failure.h"

namespace vlet::http {
namespace {

TEST(AcceptFailure, WaitsOutShortagesAndDeadConnectionsOnly) {
  struct Case {
    const char* name;
    DWORD error;
    bool passing;
  };
  const Case cases[] = {
      // The process or the kernel is short of sockets or memory.
      {"WSAEMFILE", WSAEMFILE, true},
      {"WSAENOBUFS", WSAENOBUFS, true},
      {"ERROR_TOO_MANY_OPEN_FILES", ERROR_TOO_MANY_OPEN_FILES, true},
      {"ERROR_NOT_ENOUGH_MEMORY", ERROR_NOT_ENOUGH_MEMORY, true},
      {"ERROR_OUTOFMEMORY", ERROR_OUTOFMEMORY, true},
      {"ERROR_NO_SYSTEM_RESOURCES", ERROR_NO_SYSTEM_RESOURCES, true},
      {"ERROR_NONPAGED_SYSTEM_RESOURCES", ERROR_NONPAGED_SYSTEM_RESOURCES, true},
      {"ERROR_COMMITMENT_LIMIT", ERROR_COMMITMENT_LIMIT, true},
      {"WSAEWOULDBLOCK", WSAEWOULDBLOCK, true},
      {"WSAEINTR", WSAEINTR, true},
      // One connection died before it was taken.
      {"WSAECONNABORTED", WSAECONNABORTED, true},
      {"WSAECONNRESET", WSAECONNRESET, true},
      {"ERROR_CONNECTION_ABORTED", ERROR_CONNECTION_ABORTED, true},
      {"ERROR_NETNAME_DELETED", ERROR_NETNAME_DELETED, true},
      // The listener itself is broken.
      {"WSAENOTSOCK", WSAENOTSOCK, false},
      {"WSAEINVAL", WSAEINVAL, false},
      {"WSAEFAULT", WSAEFAULT, false},
      {"ERROR_INVALID_HANDLE", ERROR_INVALID_HANDLE, false},
      {"ERROR_OPERATION_ABORTED", ERROR_OPERATION_ABORTED, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isPassingAcceptFailure({static_cast<int>(c.error), boost::system::system_category()}),
              c.passing);
  }
}

// Wine's report of a connection reset before it was taken; taken as the next connection at
// once, not waited out.
TEST(AcceptFailure, ConnectionsGoneBeforeTheyWereTakenOnly) {
  const auto code = [](DWORD error) {
    return boost::system::error_code(static_cast<int>(error), boost::system::system_category());
  };
  EXPECT_TRUE(isConnectionGoneBeforeTaken(code(ERROR_UNEXP_NET_ERR)));
  EXPECT_FALSE(isPassingAcceptFailure(code(ERROR_UNEXP_NET_ERR)));
  for (DWORD other :
       {DWORD{WSAEMFILE}, DWORD{WSAENOBUFS}, DWORD{WSAEINVAL}, DWORD{ERROR_OUTOFMEMORY}})
    EXPECT_FALSE(isConnectionGoneBeforeTaken(code(other))) << other;
}

}  // namespace
}  // namespace vlet::http
