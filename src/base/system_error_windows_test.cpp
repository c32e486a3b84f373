#include <gtest/gtest.h>
#include <windows.h>

#include <system_error>

#include "base/system_error.h"

namespace vlet {
namespace {

// The walk fails outright on running out of something, and the instance lock tells a live
// holder from a stale file: both decide by these kinds. Tests decide by the code.
TEST(SystemError, KindsAndCodesOfWindowsErrors) {
  struct Case {
    DWORD code;
    ErrorKind kind;
  };
  const Case cases[] = {
      {ERROR_TOO_MANY_OPEN_FILES, ErrorKind::kOutOfResources},
      {ERROR_NOT_ENOUGH_MEMORY, ErrorKind::kOutOfResources},
      {ERROR_OUTOFMEMORY, ErrorKind::kOutOfResources},
      {ERROR_NO_SYSTEM_RESOURCES, ErrorKind::kOutOfResources},
      {ERROR_COMMITMENT_LIMIT, ErrorKind::kOutOfResources},
      {ERROR_SHARING_VIOLATION, ErrorKind::kHeldByAnotherProcess},
      {ERROR_LOCK_VIOLATION, ErrorKind::kHeldByAnotherProcess},
      {ERROR_FILE_NOT_FOUND, ErrorKind::kOther},
      {ERROR_ACCESS_DENIED, ErrorKind::kOther},
      {ERROR_DIRECTORY, ErrorKind::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(kindOfSystemError(static_cast<int>(c.code)), c.kind);
    const Error error = failSystem("step", static_cast<int>(c.code)).error();
    EXPECT_EQ(error.kind, c.kind);
    // The code is kept as the host gave it, so a test can name it.
    EXPECT_EQ(error.code, std::error_code(static_cast<int>(c.code), std::system_category()));
  }
}

// One line in the system's words, without the full stop its message table ends each one with.
TEST(SystemError, TextIsOneLineWithoutFullStop) {
  for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                     ERROR_USER_MAPPED_FILE}) {
    SCOPED_TRACE(code);
    const std::string text = failSystem("open C:\\x", static_cast<int>(code)).error().text;
    ASSERT_TRUE(text.starts_with("open C:\\x: ")) << text;
    const std::string cause = text.substr(11);
    EXPECT_FALSE(cause.empty());
    EXPECT_EQ(cause.find_first_of("\r\n"), std::string::npos) << cause;
    EXPECT_EQ(cause.find("  "), std::string::npos) << cause;
    EXPECT_NE(cause.back(), '.') << cause;
    EXPECT_NE(cause.back(), ' ') << cause;
  }
  // A code the system has no words for is named by its number.
  EXPECT_EQ(failSystem("read", 0x2000FFFF).error().text, "read: system error 536936447");
}

}  // namespace
}  // namespace vlet
