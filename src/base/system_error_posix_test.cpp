// failSystem on POSIX hosts: errno kept as the code, and the kinds of the causes that say the
// process ran short.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "base/system_error.h"

namespace vlet {
namespace {

// A failure keeps errno as its code, so callers and tests decide by the cause and never by the
// host's words for it; the kind says which causes are the process running short.
TEST(SystemError, FailSystemKeepsTheCodeAndItsKind) {
  struct Case {
    int code;
    std::errc condition;
    ErrorKind kind;
  };
  const Case cases[] = {
      {ENOENT, std::errc::no_such_file_or_directory, ErrorKind::kOther},
      {EACCES, std::errc::permission_denied, ErrorKind::kOther},
      {EISDIR, std::errc::is_a_directory, ErrorKind::kOther},
      {EEXIST, std::errc::file_exists, ErrorKind::kOther},
      {EMFILE, std::errc::too_many_files_open, ErrorKind::kOutOfResources},
      {ENFILE, std::errc::too_many_files_open_in_system, ErrorKind::kOutOfResources},
      {ENOMEM, std::errc::not_enough_memory, ErrorKind::kOutOfResources},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.code));
    const Error error = failSystem("open /x/a.ttf", c.code).error();
    EXPECT_EQ(error.code, std::error_code(c.code, std::system_category()));
    EXPECT_EQ(error.code, c.condition);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(kindOfSystemError(c.code), c.kind);
    EXPECT_EQ(error.text, "open /x/a.ttf: " + systemError(c.code).text);
  }
}

}  // namespace
}  // namespace vlet
