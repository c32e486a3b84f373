#include "discovery/walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "discovery/test_tree.h"

namespace vlet::discovery {
namespace {

using testing::TempTree;

// One line per visit: "D path", "F path" (not a directory) or "E path: error".
std::vector<std::string> record(const std::string& root, const TempTree& tree,
                                std::size_t stopAfter = 0) {
  std::vector<std::string> lines;
  auto walked = walk(root, [&](const WalkEntry& entry) {
    std::string path(entry.path);
    if (path.starts_with(tree.root())) path = "~" + path.substr(tree.root().size());
    if (entry.error != nullptr) {
      lines.push_back("E " + path);
    } else {
      lines.push_back((entry.isDirectory ? "D " : "F ") + path);
    }
    EXPECT_EQ(entry.name, entry.path.substr(entry.path.find_last_of('/') + 1));
    return lines.size() == stopAfter ? WalkStep::kStop : WalkStep::kContinue;
  });
  EXPECT_TRUE(walked) << walked.error().text;
  return lines;
}

TEST(Walk, VisitsRootFirstThenSortedNamesDepthFirst) {
  TempTree tree;
  for (auto name : {"f/b.ttf", "f/a.otf", "f/A.ttf", "f/Sub/c.ttf", "f/Sub/Deeper/d.ttf",
                    "f/fonts.ttf/e.ttf", "f/Z/"}) {
    tree.add(name);
  }
  EXPECT_EQ(record(tree.path("f"), tree),
            (std::vector<std::string>{"D ~/f", "F ~/f/A.ttf", "D ~/f/Sub", "D ~/f/Sub/Deeper",
                                      "F ~/f/Sub/Deeper/d.ttf", "F ~/f/Sub/c.ttf", "D ~/f/Z",
                                      "F ~/f/a.otf", "F ~/f/b.ttf", "D ~/f/fonts.ttf",
                                      "F ~/f/fonts.ttf/e.ttf"}));
}

TEST(Walk, NeverFollowsLinksBelowTheRoot) {
  TempTree tree;
  tree.add("real/inner.ttf");
  tree.symlink(tree.path("real"), "f/dirlink");
  tree.symlink(tree.path("real/inner.ttf"), "f/filelink.ttf");
  tree.symlink(tree.path("missing"), "f/dangling.ttf");

  EXPECT_EQ(record(tree.path("f"), tree),
            (std::vector<std::string>{"D ~/f", "F ~/f/dangling.ttf", "F ~/f/dirlink",
                                      "F ~/f/filelink.ttf"}));
}

// A font directory that is a link (to a synced folder, say) is walked as the folder it names,
// with paths below the link's own; links inside it are still not entered.
TEST(Walk, FollowsARootThatLinksToADirectory) {
  TempTree tree;
  tree.add("real/inner.ttf");
  tree.add("elsewhere/hidden.ttf");
  tree.symlink(tree.path("elsewhere"), "real/dirlink");
  tree.symlink(tree.path("real"), "rootlink");
  tree.symlink(tree.path("real/inner.ttf"), "filelink.ttf");

  EXPECT_EQ(
      record(tree.path("rootlink"), tree),
      (std::vector<std::string>{"D ~/rootlink", "F ~/rootlink/dirlink", "F ~/rootlink/inner.ttf"}));
  EXPECT_EQ(record(tree.path("filelink.ttf"), tree),
            (std::vector<std::string>{"F ~/filelink.ttf"}));
}

// Without descriptors the walk sees less than is there: it fails with that error, of its own
// kind, instead of passing it to the visitor as an entry it could not read.
TEST(Walk, RunningOutOfDescriptorsFailsTheWalk) {
  TempTree tree;
  tree.add("f/sub/a.ttf");
  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  std::vector<ErrorKind> kinds;
  auto walked = walk(tree.path("f"), [&](const WalkEntry& entry) {
    if (entry.error != nullptr) kinds.push_back(entry.error->kind);
    return WalkStep::kContinue;
  });
  for (int fd : held) ::close(fd);
  ASSERT_FALSE(walked);
  EXPECT_EQ(walked.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(walked.error().text, "open " + tree.path("f") + ": Too many open files");
  EXPECT_EQ(kinds, std::vector<ErrorKind>{});
}

TEST(Walk, ReportsRootAsGivenAndJoinsChildrenCleanly) {
  TempTree tree;
  tree.add("f/a.ttf");
  EXPECT_EQ(record(tree.path("f//."), tree), (std::vector<std::string>{"D ~/f//.", "F ~/f/a.ttf"}));
}

TEST(Walk, MissingRootIsOneError) {
  TempTree tree;
  EXPECT_EQ(record(tree.path("none"), tree), (std::vector<std::string>{"E ~/none"}));
}

TEST(Walk, UnreadableDirectoryIsReportedAndPassedOver) {
  TempTree tree;
  tree.add("f/a/x.ttf");
  tree.add("f/b/y.ttf");
  tree.add("f/c.ttf");
  ASSERT_EQ(::chmod(tree.path("f/b").c_str(), 0), 0);
  const std::vector<std::string> expected = {"D ~/f",   "D ~/f/a", "F ~/f/a/x.ttf",
                                             "D ~/f/b", "E ~/f/b", "F ~/f/c.ttf"};
  if (::geteuid() != 0) {
    EXPECT_EQ(record(tree.path("f"), tree), expected);
    return;
  }
  // Root reads every directory; a child that gives up root's rights sees what a user sees.
  constexpr gid_t kNobody = 65534;
  ASSERT_EQ(::chmod(tree.root().c_str(), 0755), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    ::_exit(record(tree.path("f"), tree) == expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong visits, 2: could not drop root's rights";
}

TEST(Walk, StopEndsTheWholeWalk) {
  TempTree tree;
  tree.add("f/a/x.ttf");
  tree.add("f/a/y.ttf");
  tree.add("f/b.ttf");
  EXPECT_EQ(record(tree.path("f"), tree, 3),
            (std::vector<std::string>{"D ~/f", "D ~/f/a", "F ~/f/a/x.ttf"}));
}

// Deeper than the levels whose directories stay open, so the deepest are opened by full path.
TEST(Walk, HasNoDepthLimit) {
  TempTree tree;
  std::string relative = "f";
  for (int level = 0; level < 80; ++level) relative += "/d";
  tree.add(relative + "/deep.ttf");
  tree.add("f/z.ttf");
  std::vector<std::string> lines = record(tree.path("f"), tree);
  ASSERT_EQ(lines.size(), 83u);
  EXPECT_EQ(lines[81], "F ~/" + relative + "/deep.ttf");
  EXPECT_EQ(lines[82], "F ~/f/z.ttf");
}

}  // namespace
}  // namespace vlet::discovery
