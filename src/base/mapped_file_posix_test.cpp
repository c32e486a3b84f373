// Mappings on POSIX hosts, where a mapped file that another process shortens raises SIGBUS in
// its reader.
#include "base/mapped_file_posix.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/mapped_file.h"
#include "testing/temp_file.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

TEST(MappedFile, FileShrinkingDuringAGuardedReadIsReportedNotFatal) {
  const std::size_t size = 1 << 20;
  const testkit::TempFile file("mapped-shrink", std::string(size, 'x'));
  const fs::path& path = file.path();
  auto mapped = MappedFile::open(path.string());
  ASSERT_TRUE(mapped);

  unsigned long sum = 0;
  bool intact = mapped->guardedRead([&] {
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
    for (std::byte b : mapped->bytes()) sum += static_cast<unsigned char>(b);
  });
  EXPECT_FALSE(intact);
  EXPECT_EQ(sum, 4096ul * 'x');  // the vanished pages read as zeros

  // A later guarded read over untouched pages is intact again.
  EXPECT_TRUE(mapped->guardedRead([&] { sum = static_cast<unsigned char>(mapped->bytes()[0]); }));
}

// Reads a page of a mapping whose file was cut short, outside any guarded read. The file and
// its folder are gone by then (the mapping keeps what it maps), since the fault ends the process
// before any destructor could remove them.
void faultOutsideAGuard(const std::string& name) {
  auto mapped = [&] {
    const testkit::TempFile file(name, std::string(1 << 16, 'x'));
    auto opened = MappedFile::open(file.path().string());
    if (!opened || ::truncate(file.path().c_str(), 0) != 0) std::_Exit(1);
    return opened;
  }();
  volatile unsigned char c = static_cast<unsigned char>(mapped->bytes()[8192]);
  (void)c;
}

// Stand-ins for a handler that a host program or a crash reporter installed before ours.
constexpr int kEarlierHandlerStatus = 42;
void earlierPlainHandler(int) { ::_exit(kEarlierHandlerStatus); }
void earlierInfoHandler(int, siginfo_t* info, void*) {
  ::_exit(info->si_signo == SIGBUS ? kEarlierHandlerStatus : 1);
}

TEST(MappedFile, BusErrorOutsideAGuardGoesToTheEarlierHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    void (*plain)(int);
    void (*withInfo)(int, siginfo_t*, void*);
  };
  const Case cases[] = {
      {"plain handler", earlierPlainHandler, nullptr},
      {"handler taking siginfo", nullptr, earlierInfoHandler},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          struct sigaction earlier {};
          sigemptyset(&earlier.sa_mask);
          if (c.withInfo != nullptr) {
            earlier.sa_sigaction = c.withInfo;
            earlier.sa_flags = SA_SIGINFO;
          } else {
            earlier.sa_handler = c.plain;
          }
          ::sigaction(SIGBUS, &earlier, nullptr);
          installBusErrorHandler();
          faultOutsideAGuard("mapped-chained");
        },
        testing::ExitedWithCode(kEarlierHandlerStatus), "");
  }
}

TEST(MappedFile, BusErrorOutsideAGuardWithNoEarlierHandlerEndsTheProcessByThatSignal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Installed twice: ours must not become its own earlier handler.
        ::signal(SIGBUS, SIG_DFL);
        installBusErrorHandler();
        installBusErrorHandler();
        faultOutsideAGuard("mapped-unguarded");
      },
      testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
}  // namespace vlet
