// The error value every fallible operation returns: one line of text, a kind for the few
// callers that must tell causes apart, and the system's own code when the system failed.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <system_error>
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

// The text is what people read; kind and code are what code and tests decide by, so neither
// has to take the text apart.
//
// code is a std::error_code rather than a bare number because failures come from more than
// one numbering: the host's (errno on POSIX, GetLastError() on Windows, both kept in
// std::system_category() as std::filesystem keeps them), and Asio's (its own for a failed
// name lookup; Boost converts each of its categories to a std::error_category that maps to
// the same portable conditions). A category tells them apart, and it maps the host's numbers to
// portable conditions: `error.code == std::errc::no_such_file_or_directory` holds on POSIX, while a
// Windows test names the host's own code, `std::error_code(ERROR_SHARING_VIOLATION,
// std::system_category())`. An empty code (value 0) means the system did not fail: the
// failure is one of our own checks ("not a regular file").
struct Error {
  std::string text;
  ErrorKind kind = ErrorKind::kOther;
  std::error_code code{};

  // The same failure seen one step further out: "<context>: <text>", of the same kind and
  // code. context reads "<step> <object>" ("read /x/a.ttf").
  [[nodiscard]] Error withContext(std::string_view context) const& {
    return Error{std::string(context) + ": " + text, kind, code};
  }
  [[nodiscard]] Error withContext(std::string_view context) && {
    text.insert(0, std::string(context) + ": ");
    return std::move(*this);
  }
};

template <class T>
using Result = std::expected<T, Error>;

// Shorthand for `return std::unexpected(Error{...})`.
[[nodiscard]] inline std::unexpected<Error> fail(std::string text,
                                                 ErrorKind kind = ErrorKind::kOther,
                                                 std::error_code code = {}) {
  return std::unexpected(Error{std::move(text), kind, code});
}

// Passes a failure on unchanged: `if (!dirs) return propagate(dirs);`. failed must hold an
// error.
template <class T, class E>
[[nodiscard]] std::unexpected<E> propagate(const std::expected<T, E>& failed) {
  return std::unexpected(failed.error());
}

}  // namespace vlet
