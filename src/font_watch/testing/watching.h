// What the watcher's tests share: a watcher on an I/O context the test runs, waits on the
// batches it hands out (bounded only as a guard against a hang), and a marker file written last
// so that a test can see that nothing else was reported.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "font_watch/font_change_watcher.h"

namespace vlet::fontwatch::testing_support {

namespace fs = std::filesystem;

// Short enough that a test never waits long for a batch.
inline constexpr BatchDelays kShortDelays{std::chrono::milliseconds(20),
                                          std::chrono::milliseconds(200)};
// Only a guard against hanging: every wait ends as soon as what it waits for has come.
inline constexpr auto kHangGuard = std::chrono::seconds(10);

// A path as the watcher reports it: UTF-8, with the host's separators.
inline std::string pathText(fs::path path) {
  const std::u8string text = path.make_preferred().u8string();
  return std::string(text.begin(), text.end());
}

inline void writeFile(const fs::path& path, std::string_view contents = "bytes") {
  std::ofstream(path, std::ios::binary) << contents;
}

// A watcher over `roots` on an I/O context the test runs, with the batches it handed out.
class Watching {
 public:
  explicit Watching(std::vector<std::string> roots)
      : watcher_(
            io_, std::move(roots),
            [this](FontChanges changes) { batches_.push_back(std::move(changes)); }, kShortDelays) {
    bool watching = false;
    auto started = watcher_.start([&watching] { watching = true; });
    EXPECT_TRUE(started) << started.error().text;
    runUntil([&] { return watching; });
  }

  // Runs the watcher until a batch has named `path`, and returns the paths of every batch
  // handed out since the last call.
  std::set<std::string> changesUntil(const fs::path& path) {
    std::set<std::string> seen;
    std::size_t looked = 0;
    const bool found = runUntil([&] {
      for (; looked < batches_.size(); ++looked)
        for (const auto& changed : batches_[looked].paths) seen.insert(changed);
      return seen.contains(pathText(path));
    });
    EXPECT_TRUE(found) << "no change reported for " << path;
    batches_.clear();
    return seen;
  }

  // Runs the watcher until a batch says the queue overflowed.
  bool overflowReported() {
    return runUntil([&] {
      for (const auto& batch : batches_)
        if (batch.overflow) return true;
      return false;
    });
  }

  boost::asio::io_context& io() { return io_; }

 private:
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      io_.run_one_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  boost::asio::io_context io_;
  std::vector<FontChanges> batches_;
  FontChangeWatcher watcher_;
};

// A font file written as the last step of a case: every change before it has been reported
// by the time it is.
inline std::set<std::string> changesThroughMarker(Watching& watching, const fs::path& root) {
  const fs::path marker = root / "zz-marker.ttf";
  writeFile(marker);
  auto seen = watching.changesUntil(marker);
  seen.erase(pathText(marker));
  return seen;
}

}  // namespace vlet::fontwatch::testing_support
