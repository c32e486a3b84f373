// The error value every fallible operation returns: one line of text, and a kind for the few
// callers that must tell causes apart.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace vlet {

// Most failures concern the thing being worked on (a file, a request) and need no kind. The
// others are ones a caller answers differently: the process itself ran out of something, so
// whatever it concluded from the failure ("no font here") would be wrong; or another live
// process holds what was asked for.
enum class ErrorKind {
  kOther,
  kOutOfResources,
  kHeldByAnotherProcess,
  kAlreadyExists,  // a file that had to be new was there already
};

struct Error {
  std::string text;
  ErrorKind kind = ErrorKind::kOther;
};

template <class T>
using Result = std::expected<T, Error>;

// Shorthand for `return std::unexpected(Error{...})`.
[[nodiscard]] inline std::unexpected<Error> fail(std::string text,
                                                 ErrorKind kind = ErrorKind::kOther) {
  return std::unexpected(Error{std::move(text), kind});
}

}  // namespace vlet
