// The instance lock on POSIX hosts: the races its steps settle, the texts of its failures, and
// processes made by fork racing for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/file.h"
#include "discovery/test_tree.h"
#include "service/instance_lock.h"
#include "service/instance_lock_steps_posix.h"

namespace vlet {
namespace {

using discovery::testing_support::TempTree;

TEST(InstanceLock, HeldLockLeavesTheSameFileInPlace) {
  TempTree tree;
  std::string name = tree.path("vlet.lock");
  auto first = takeInstanceLock(name);
  ASSERT_TRUE(first) << first.error().text;
  struct stat before {};
  ASSERT_EQ(::stat(name.c_str(), &before), 0);
  ASSERT_FALSE(takeInstanceLock(name));
  struct stat after {};
  ASSERT_EQ(::stat(name.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(InstanceLock, OtherFailuresAreReported) {
  TempTree tree;
  tree.add("dir.lock/");
  auto lock = takeInstanceLock(tree.path("dir.lock"));
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().code, std::errc::is_a_directory);
  EXPECT_TRUE(lock.error().text.starts_with("remove " + tree.path("dir.lock") + ": "))
      << lock.error().text;
  EXPECT_EQ(lock.error().kind, ErrorKind::kOther);

  auto missing = takeInstanceLock(tree.path("none/vlet.lock"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(missing.error().text.starts_with("create " + tree.path("none/vlet.lock") + ": "))
      << missing.error().text;
  EXPECT_EQ(missing.error().kind, ErrorKind::kOther);
}

// Another instance may remove the file this one just created and create its own before this
// one locks it; the file is then the other's, and must stay as it is.
TEST(InstanceLock, FileReplacedBeforeLockingIsLeftToItsCreator) {
  TempTree tree;
  std::string name = tree.path("vlet.lock");
  auto ours = File::createNew(name);
  ASSERT_TRUE(ours) << ours.error().text;
  ASSERT_EQ(::unlink(name.c_str()), 0);
  auto theirs = takeInstanceLock(name);
  ASSERT_TRUE(theirs) << theirs.error().text;
  struct stat before {};
  ASSERT_EQ(::stat(name.c_str(), &before), 0);

  auto late = takeCreatedInstanceLock(std::move(*ours), name);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().text, "lock " + name + ": replaced by another instance");
  struct stat after {};
  ASSERT_EQ(::stat(name.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(readWholeFile(name).value_or(""), std::to_string(::getpid()));
}

// Another instance may replace a stale file between this one opening it and locking it.
TEST(InstanceLock, StaleFileReplacedBeforeLockingIsLeftToItsCreator) {
  TempTree tree;
  std::string name = tree.path("vlet.lock");
  std::ofstream(name) << "1";
  int stale = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(stale, 0);
  auto theirs = takeInstanceLock(name);
  ASSERT_TRUE(theirs) << theirs.error().text;
  struct stat before {};
  ASSERT_EQ(::stat(name.c_str(), &before), 0);

  auto removed = removeIfStale(stale, name);
  ::close(stale);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().text, "lock " + name + ": replaced by another instance");
  struct stat after {};
  ASSERT_EQ(::stat(name.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(InstanceLock, SimultaneousProcessesExactlyOneWins) {
  TempTree tree;
  std::string name = tree.path("vlet.lock");
  std::ofstream(name) << "1";
  constexpr int kChildren = 8;
  int results[2];
  int release[2];
  ASSERT_EQ(::pipe(results), 0);
  ASSERT_EQ(::pipe(release), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kChildren; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(results[0]);
      ::close(release[1]);
      auto lock = takeInstanceLock(name);
      char won = lock ? '1' : '0';
      (void)!::write(results[1], &won, 1);
      char ignored;
      (void)!::read(release[0], &ignored, 1);  // hold the lock until every child has tried
      ::_exit(0);
    }
    children.push_back(pid);
  }
  ::close(results[1]);
  ::close(release[0]);
  int winners = 0;
  for (int i = 0; i < kChildren; ++i) {
    char won = 0;
    ASSERT_EQ(::read(results[0], &won, 1), 1);
    winners += won == '1';
  }
  ::close(release[1]);
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  ::close(results[0]);
  EXPECT_EQ(winners, 1);
  std::string pid = readWholeFile(name).value_or("");
  EXPECT_TRUE(std::find(children.begin(), children.end(), std::stoi(pid)) != children.end()) << pid;
}

}  // namespace
}  // namespace vlet
