#include "font_watch/change_batcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vlet::fontwatch {
namespace {

using namespace std::chrono_literals;
using Clock = ChangeBatcher::Clock;

TEST(ChangeBatcher, ABatchIsDueAfterAQuietSpellOrAtTheLatestAfterItsFirstChange) {
  struct Case {
    const char* name;
    std::vector<std::chrono::milliseconds> changesAt;
    std::chrono::milliseconds due;
  };
  const Case cases[] = {
      {"one change", {0ms}, 200ms},
      {"a second change starts the quiet spell again", {0ms, 150ms}, 350ms},
      {"a steady trickle comes out after the longest wait",
       {0ms, 150ms, 300ms, 450ms, 600ms, 750ms, 900ms},
       1000ms},
  };
  const Clock::time_point start{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeBatcher batcher;
    for (auto at : c.changesAt) batcher.add("/f/a.ttf", start + at);
    EXPECT_EQ(batcher.due(), start + c.due);
  }
}

TEST(ChangeBatcher, KeepsEachPathOnceInTheOrderFirstSeenAndStartsAfreshAfterTake) {
  ChangeBatcher batcher;
  const Clock::time_point start{};
  EXPECT_FALSE(batcher.due());
  batcher.add("/f/b.ttf", start);
  batcher.add("/f/a.ttf", start + 10ms);
  batcher.add("/f/b.ttf", start + 20ms);
  const FontChanges batch = batcher.take();
  EXPECT_EQ(batch.paths, (std::vector<std::string>{"/f/b.ttf", "/f/a.ttf"}));
  EXPECT_FALSE(batch.overflow);
  EXPECT_FALSE(batcher.due());

  // The next batch times from its own first change and may list the same path again.
  batcher.add("/f/b.ttf", start + 5s);
  EXPECT_EQ(batcher.due(), start + 5s + 200ms);
  EXPECT_EQ(batcher.take().paths, std::vector<std::string>{"/f/b.ttf"});
}

TEST(ChangeBatcher, AnOverflowIsABatchOfItsOwnKind) {
  ChangeBatcher batcher;
  const Clock::time_point start{};
  batcher.addOverflow(start);
  EXPECT_EQ(batcher.due(), start + 200ms);
  const FontChanges batch = batcher.take();
  EXPECT_TRUE(batch.overflow);
  EXPECT_TRUE(batch.paths.empty());
  EXPECT_FALSE(batcher.take().overflow);
}

}  // namespace
}  // namespace vlet::fontwatch
