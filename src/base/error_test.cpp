// Adding context to an error: the text grows at its front, and the kind and the system's code
// that callers and tests decide by stay as they were.
#include "base/error.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <utility>

namespace vlet {
namespace {

TEST(Error, WithContextKeepsKindAndCode) {
  struct Case {
    const char* what;
    Error error;
    std::string context;
    std::string text;
  };
  const Case cases[] = {
      {"our own check", Error{"not a regular file", ErrorKind::kOther, {}}, "open /x/a.ttf",
       "open /x/a.ttf: not a regular file"},
      {"a host failure with a kind",
       Error{"Too many open files", ErrorKind::kOutOfResources,
             std::make_error_code(std::errc::too_many_files_open)},
       "read /x/a.ttf", "read /x/a.ttf: Too many open files"},
      {"a file held by another process",
       Error{"in use", ErrorKind::kHeldByAnotherProcess,
             std::error_code(32, std::system_category())},
       "lock vlet.lock", "lock vlet.lock: in use"},
      {"a file that had to be new",
       Error{"File exists", ErrorKind::kAlreadyExists,
             std::make_error_code(std::errc::file_exists)},
       "create /x/vlet.lock", "create /x/vlet.lock: File exists"},
      {"a step without its object",
       Error{"write: No space left on device", ErrorKind::kOther,
             std::make_error_code(std::errc::no_space_on_device)},
       "create /x/key", "create /x/key: write: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Error copied = c.error.withContext(c.context);
    EXPECT_EQ(copied.text, c.text);
    EXPECT_EQ(copied.kind, c.error.kind);
    EXPECT_EQ(copied.code, c.error.code);
    EXPECT_EQ(c.error.withContext(c.context).text, c.text) << "the original is left as it was";

    Error moved = Error(c.error).withContext(c.context);
    EXPECT_EQ(moved.text, c.text);
    EXPECT_EQ(moved.kind, c.error.kind);
    EXPECT_EQ(moved.code, c.error.code);
  }
}

TEST(Error, ContextsNestOutward) {
  const Error inner{"Permission denied", ErrorKind::kOther,
                    std::make_error_code(std::errc::permission_denied)};
  const Error outer = inner.withContext("stat /x").withContext("list fonts");
  EXPECT_EQ(outer.text, "list fonts: stat /x: Permission denied");
  EXPECT_EQ(outer.code, std::errc::permission_denied);
}

TEST(Error, FailCarriesWhatItIsGiven) {
  EXPECT_FALSE(fail("face name can not be empty").error().code);
  const auto failed = fail("resolve x: no address", ErrorKind::kOther,
                           std::make_error_code(std::errc::address_not_available));
  EXPECT_EQ(failed.error().code, std::errc::address_not_available);
}

}  // namespace
}  // namespace vlet
