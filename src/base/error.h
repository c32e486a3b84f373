// The error value every fallible operation returns: one line of text, nothing else.
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace vlet {

struct Error {
  std::string text;
};

template <class T>
using Result = std::expected<T, Error>;

// Shorthand for `return std::unexpected(Error{...})`.
[[nodiscard]] inline std::unexpected<Error> fail(std::string text) {
  return std::unexpected(Error{std::move(text)});
}

}  // namespace vlet
