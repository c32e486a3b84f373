// What the change stream tells only on POSIX hosts, where the system reports a file's close.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "event_scenario.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;

TEST_F(EventsE2E, AFontWrittenSlowlyIsOneChangeWhenItIsClosed) {
  fs::create_directories(user());
  start();
  auto reader = open();
  const fs::path slow = user() / "slow.ttf";
  std::ofstream out(slow, std::ios::binary);
  for (int part = 1; part <= 3; ++part) {
    out << "part " << part << std::flush;
    // Batches come and go while it is open; it is in none of them.
    const fs::path marker = user() / ("while-" + std::to_string(part) + ".ttf");
    writeFile(marker);
    EXPECT_FALSE(changesThrough(*reader, marker).contains(records::jsonString(slow.string())));
  }
  out.close();
  const auto seen = changesThrough(*reader, slow);
  EXPECT_EQ(seen, std::set<std::string>{records::jsonString(slow.string())});
  EXPECT_EQ(generationOf(last_), generationOf(ready_) + 4);
}

}  // namespace
}  // namespace vlet::e2e
