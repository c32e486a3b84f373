// ScopedEnv over the C library's environment.
#include <stdlib.h>

#include <cstdlib>

#include "testing/scoped_env.h"

namespace vlet::testkit {
namespace {

void setVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

std::optional<std::string> environmentValue(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return value;
  return std::nullopt;
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), saved_(environmentValue(name_)) {
  setVariable(name_, value);
}

ScopedEnv::~ScopedEnv() { setVariable(name_, saved_); }

}  // namespace vlet::testkit
