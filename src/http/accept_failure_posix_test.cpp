#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "http/accept_failure.h"

namespace vlet::http {
namespace {

TEST(AcceptFailure, WaitsOutShortagesAndDeadConnectionsOnly) {
  struct Case {
    int error;
    bool passing;
  };
  const Case cases[] = {
      // The descriptor table of the process or of the whole system is full.
      {EMFILE, true},
      {ENFILE, true},
      {ENOBUFS, true},
      {ENOMEM, true},
      {EAGAIN, true},
      {EINTR, true},
      // A connection that failed before it was taken; Linux reports the network errors
      // pending on it through accept.
      {ECONNABORTED, true},
      {ECONNRESET, true},
      {EPROTO, true},
      {EPERM, true},  // a firewall rule refused it
      {ENETDOWN, true},
      {ENETUNREACH, true},
      {EHOSTDOWN, true},
      {EHOSTUNREACH, true},
      {ENONET, true},
      {ENOPROTOOPT, true},
      {EOPNOTSUPP, true},
      // The listener itself is broken.
      {EBADF, false},
      {EINVAL, false},
      {ENOTSOCK, false},
      {EFAULT, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    EXPECT_EQ(isPassingAcceptFailure({c.error, boost::system::system_category()}), c.passing);
  }
}

}  // namespace
}  // namespace vlet::http
