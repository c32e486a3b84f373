// The walk's rules about links, descriptors and permissions, which tests can set up on POSIX
// hosts only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "discovery/test_tree.h"
#include "discovery/walk.h"
#include "testing/descriptors_exhausted_posix.h"

namespace vlet::discovery {
namespace {

using testing_support::recordWalk;
using testing_support::TempTree;

TEST(Walk, NeverFollowsLinksBelowTheRoot) {
  TempTree tree;
  tree.add("real/inner.ttf");
  tree.symlink(tree.path("real"), "f/dirlink");
  tree.symlink(tree.path("real/inner.ttf"), "f/filelink.ttf");
  tree.symlink(tree.path("missing"), "f/dangling.ttf");

  EXPECT_EQ(recordWalk(tree.path("f"), tree.root()),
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
      recordWalk(tree.path("rootlink"), tree.root()),
      (std::vector<std::string>{"D ~/rootlink", "F ~/rootlink/dirlink", "F ~/rootlink/inner.ttf"}));
  EXPECT_EQ(recordWalk(tree.path("filelink.ttf"), tree.root()),
            (std::vector<std::string>{"F ~/filelink.ttf"}));
}

// Without descriptors the walk sees less than is there: it fails with that error, of its own
// kind, instead of passing it to the visitor as an entry it could not read.
TEST(Walk, RunningOutOfDescriptorsFailsTheWalk) {
  TempTree tree;
  tree.add("f/sub/a.ttf");
  std::vector<ErrorKind> kinds;
  auto walked = [&] {
    const testkit::DescriptorsExhausted exhausted;
    return walk(tree.path("f"), [&](const WalkEntry& entry) {
      if (entry.error != nullptr) kinds.push_back(entry.error->kind);
      return WalkStep::kContinue;
    });
  }();
  ASSERT_FALSE(walked);
  EXPECT_EQ(walked.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(walked.error().code, std::errc::too_many_files_open);
  EXPECT_TRUE(walked.error().text.starts_with("open " + tree.path("f") + ": "))
      << walked.error().text;
  EXPECT_EQ(kinds, std::vector<ErrorKind>{});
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
    EXPECT_EQ(recordWalk(tree.path("f"), tree.root()), expected);
    return;
  }
  // Root reads every directory; a child that gives up root's rights sees what a user sees.
  constexpr gid_t kNobody = 65534;
  ASSERT_EQ(::chmod(tree.root().c_str(), 0755), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    ::_exit(recordWalk(tree.path("f"), tree.root()) == expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong visits, 2: could not drop root's rights";
}

}  // namespace
}  // namespace vlet::discovery
