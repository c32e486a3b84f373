#include "http/connection_tally.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace vlet::http {
namespace {

// A step of load: `open` connections come, then `close` of the open ones go.
struct Wave {
  std::size_t open;
  std::size_t close;
};

// Plays the waves `times` times and counts how often memory would have been returned.
std::size_t returnsFor(const std::vector<Wave>& waves, std::size_t times = 1) {
  ConnectionTally tally;
  std::size_t returns = 0;
  for (std::size_t t = 0; t < times; ++t)
    for (const Wave& wave : waves) {
      for (std::size_t i = 0; i < wave.open; ++i) tally.opened();
      for (std::size_t i = 0; i < wave.close; ++i) returns += tally.closed() ? 1 : 0;
    }
  return returns;
}

// Memory is returned after a burst of connections has gone, a few times as it drains, but
// never for connections that come and go one at a time, which would cost a walk over the
// heap per connection.
TEST(ConnectionTally, ReturnsMemoryAfterBurstsOnly) {
  struct Case {
    const char* name;
    std::vector<Wave> waves;
    std::size_t times;
    std::size_t returns;
  };
  const Case cases[] = {
      // Halving from 10,000: at 5,000, 2,500, 1,250, 625 and 312 open, then at 56, after
      // the last kLeastDrop went.
      {"a burst of 10,000 drains", {{10000, 10000}}, 1, 6},
      {"a small burst drains",
       {{ConnectionTally::kLeastDrop - 1, ConnectionTally::kLeastDrop - 1}},
       1,
       0},
      {"one connection at a time", {{1, 1}}, 100000, 0},
      {"several at a time", {{100, 100}}, 1000, 0},
      {"bursts of 300, one after another", {{300, 300}}, 3, 3},
      {"many stay open", {{1000, 300}}, 1, 0},
      {"most go, the rest stay", {{1000, 600}}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(returnsFor(c.waves, c.times), c.returns);
  }
}

}  // namespace
}  // namespace vlet::http
