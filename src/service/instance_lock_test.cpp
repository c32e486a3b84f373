// The instance lock as every host keeps it: the file holds our process identifier and is its
// owner's alone, a file left behind is replaced, a held lock refuses the next start, and of many
// starts at once exactly one wins. Each host's own ways (permissions, races, failures) are in
// instance_lock_posix_test.cpp and instance_lock_windows_test.cpp.
#include "service/instance_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "base/file.h"
#include "discovery/test_tree.h"
#include "service/testing/process_id.h"
#include "testing/owner_only.h"

namespace vlet {
namespace {

using discovery::testing_support::TempTree;

TEST(InstanceLock, FreshFileHoldsOurProcessIdAlone) {
  TempTree tree;
  std::string name = tree.path("vlet.lock");
  auto lock = takeInstanceLock(name);
  ASSERT_TRUE(lock) << lock.error().text;
  EXPECT_EQ(readWholeFile(name).value_or(""), testing_support::processIdText());
}

TEST(InstanceLock, FileLeftByAnEndedInstanceIsReplaced) {
  TempTree tree;
  std::string name = tree.path("vlet.lock");
  std::ofstream(name) << "999999999\nleftover";
  auto lock = takeInstanceLock(name);
  ASSERT_TRUE(lock) << lock.error().text;
  EXPECT_EQ(readWholeFile(name).value_or(""), testing_support::processIdText());
}

// Replacing a file that everybody may read, too: the new file is made anew, not reused.
TEST(InstanceLock, FileIsTheOwnersAlone) {
  for (bool staleFile : {false, true}) {
    SCOPED_TRACE(staleFile ? "replacing a file readable by all" : "fresh");
    TempTree tree;
    std::string name = tree.path("vlet.lock");
    if (staleFile) {
      std::ofstream(name) << "999999999\n";
      std::filesystem::permissions(
          name, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    }
    auto lock = takeInstanceLock(name);
    ASSERT_TRUE(lock) << lock.error().text;
    EXPECT_TRUE(testkit::isOwnerOnly(name));
  }
}

TEST(InstanceLock, HeldLockRefusesAndLeavesTheFileAlone) {
  TempTree tree;
  std::string name = tree.path("vlet.lock");
  auto first = takeInstanceLock(name);
  ASSERT_TRUE(first) << first.error().text;

  auto second = takeInstanceLock(name);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text, "lock " + name + ": held by another instance");
  EXPECT_EQ(second.error().kind, ErrorKind::kHeldByAnotherProcess);
  EXPECT_EQ(readWholeFile(name).value_or(""), testing_support::processIdText());

  // Once released, the next instance takes over.
  { InstanceLock released = std::move(*first); }
  EXPECT_TRUE(takeInstanceLock(name));
}

// Many contenders start at the same moment, all holding on to what they win.
TEST(InstanceLock, SimultaneousThreadsExactlyOneWins) {
  struct Case {
    const char* what;
    bool staleFile;
    bool heldAlready;
    int winners;
  };
  const Case cases[] = {
      {"no file", false, false, 1},
      {"stale file", true, false, 1},
      {"held already", false, true, 0},
  };
  constexpr int kThreads = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int round = 0; round < 20; ++round) {
      TempTree tree;
      std::string name = tree.path("vlet.lock");
      if (c.staleFile) std::ofstream(name) << "1";
      std::optional<InstanceLock> holder;
      if (c.heldAlready) holder = std::move(takeInstanceLock(name).value());

      std::vector<std::optional<InstanceLock>> locks(kThreads);
      std::vector<std::optional<Error>> refusals(kThreads);
      std::barrier start(kThreads);
      std::vector<std::thread> threads;
      for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
          start.arrive_and_wait();
          auto lock = takeInstanceLock(name);
          if (lock) {
            locks[i] = std::move(*lock);
          } else {
            refusals[i] = lock.error();
          }
        });
      }
      for (auto& thread : threads) thread.join();
      EXPECT_EQ(
          std::count_if(locks.begin(), locks.end(), [](auto& lock) { return lock.has_value(); }),
          c.winners);
      // However a start loses the race, it lost to a live instance, and must say so.
      for (const auto& refusal : refusals) {
        if (!refusal) continue;
        EXPECT_EQ(refusal->kind, ErrorKind::kHeldByAnotherProcess) << refusal->text;
      }
    }
  }
}

}  // namespace
}  // namespace vlet
