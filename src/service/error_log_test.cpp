#include "service/error_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "discovery/test_tree.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;
using discovery::testing_support::TempTree;
using std::chrono::sys_days;

// 2026-12-15T03:30:12Z
const auto kWhen = sys_days{std::chrono::year{2026} / 12 / 15} + std::chrono::hours{3} +
                   std::chrono::minutes{30} + std::chrono::seconds{12};

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ErrorLog, TimeStampIsUtcToTheSecond) {
  EXPECT_EQ(logTimeStamp(kWhen + std::chrono::milliseconds{999}), "2026-12-15T03:30:12Z");
  EXPECT_EQ(logTimeStamp(std::chrono::system_clock::time_point{}), "1970-01-01T00:00:00Z");
}

// Each case starts from a log file holding `before` (none when it is absent) and appends
// "new" under a limit of 100 bytes.
TEST(ErrorLog, AppendsAndDropsTheOlderHalfBeforeReachingTheLimit) {
  const std::string stamp = "2026-12-15T03:30:12Z ";
  const std::string added = stamp + "new\n";  // 25 bytes
  const std::string tenLines = [] {
    std::string text;
    for (char c = '0'; c <= '9'; ++c) text += std::string(6, c) + "\n";  // 7 bytes each
    return text;
  }();
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string after;
  };
  const Case cases[] = {
      {"no file yet", std::nullopt, added},
      {"room left", "old\n", "old\n" + added},
      {"one byte short of the limit", std::string(73, 'x') + "\n",
       std::string(73, 'x') + "\n" + added},
      // 75 + 25 reaches 100: the lines that start in the newer half (from byte 37) are kept.
      {"at the limit", tenLines + "abcd\n", tenLines.substr(42) + "abcd\n" + added},
      // A file without any line feed past its middle has no line to keep.
      {"no line start in the newer half", std::string(99, 'y'), added},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    const fs::path log = fs::path(tree.root()) / "vlet.log";
    if (c.before) writeAll(log, *c.before);
    ASSERT_TRUE(appendLogLine({log}, "new", kWhen, 100));
    const std::string after = readAll(log);
    EXPECT_EQ(after, c.after);
    EXPECT_LT(after.size(), 100u);
  }
}

TEST(ErrorLog, FallsBackToTheNextPlaceWhenTheFirstCannotBeWritten) {
  TempTree tree;
  const fs::path blocked = fs::path(tree.root()) / "blocked.log";
  fs::create_directory(blocked);  // a directory cannot be appended to on any host
  const fs::path fallback = fs::path(tree.root()) / "folder made" / "vlet.log";
  ASSERT_TRUE(appendLogLine({blocked, fallback}, "vlet: failed", kWhen));
  EXPECT_EQ(readAll(fallback), "2026-12-15T03:30:12Z vlet: failed\n");

  auto refused = appendLogLine({blocked}, "vlet: failed", kWhen);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "open " + blocked.string() + ": cannot be written");
}

TEST(ErrorLog, StreamCopyPassesBytesOnAndLogsOnlyWholeLines) {
  TempTree tree;
  const fs::path log = fs::path(tree.root()) / "vlet.log";
  std::ostringstream shown;
  {
    const StreamLogCopy copy(shown, {log});
    shown << "vlet: cannot take "
          << "the lock\nsecond line\n"
          << 'x' << "\n\npartial" << std::flush;
    // Whole lines are in the log as soon as they end; the unfinished one is not.
    std::string logged = readAll(log);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 4);
    EXPECT_EQ(logged.find("partial"), std::string::npos);
  }
  EXPECT_EQ(shown.str(), "vlet: cannot take the lock\nsecond line\nx\n\npartial");
  std::istringstream lines(readAll(log));
  const char* expected[] = {"vlet: cannot take the lock", "second line", "x", ""};
  for (const char* text : expected) {
    SCOPED_TRACE(text);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    ASSERT_EQ(line.size(), 21 + std::string_view(text).size());
    EXPECT_EQ(line[10], 'T');
    EXPECT_EQ(line.substr(19, 2), "Z ");
    EXPECT_EQ(line.substr(21), text);
  }
  // The stream has its own buffer back: nothing more reaches the log.
  shown << "after\n";
  EXPECT_EQ(readAll(log).find("after"), std::string::npos);
}

}  // namespace
}  // namespace vlet
