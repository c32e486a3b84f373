#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vlet::testkit {
namespace {

TEST(ScopedEnv, PutsBackWhatWasThere) {
  struct Case {
    const char* name;
    std::optional<std::string> before, during;
  };
  const Case cases[] = {
      {"set over a value", "old", "new"},
      {"unset a value", "old", std::nullopt},
      {"set where there was none", std::nullopt, "new"},
      {"unset where there was none", std::nullopt, std::nullopt},
      {"set to the empty text", "old", ""},
  };
  const std::string name = "VLET_TEST_KIT_VARIABLE";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnv outer(name, c.before);
    {
      const ScopedEnv inner(name, c.during);
      EXPECT_EQ(environmentValue(name), c.during);
    }
    EXPECT_EQ(environmentValue(name), c.before);
  }
  EXPECT_EQ(environmentValue(name), std::nullopt);
}

}  // namespace
}  // namespace vlet::testkit
