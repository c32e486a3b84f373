// File on POSIX hosts: special files refused without waiting or taking a terminal, the host's
// error texts, running out of descriptors, and permission 0600 for what it creates.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <system_error>

#include "base/file.h"
#include "testing/descriptors_exhausted_posix.h"
#include "testing/temp_dir.h"

namespace vlet {
namespace {

namespace fs = std::filesystem;

// A FIFO, a device or a socket named like a file must be refused at once: opening a FIFO for
// reading would otherwise wait for a writer for ever, and a device never ends.
TEST(OpenReadOnly, RefusesAnythingButARegularFile) {
  const testkit::TempDir temp("file-kinds");
  const fs::path& dir = temp.path();
  std::ofstream(dir / "regular.ttf") << "font";
  fs::create_symlink(dir / "regular.ttf", dir / "link.ttf");
  ASSERT_EQ(::mkfifo((dir / "fifo.ttf").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo-with-writer.ttf").c_str(), 0600), 0);
  int writer = ::open((dir / "fifo-with-writer.ttf").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = (dir / "socket.ttf").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string path;
    std::string refusal;  // our own words; empty: it opens, or the host refuses it
    std::errc cause{};    // the host's refusal
  };
  const std::string notRegular = "not a regular file";
  const Case cases[] = {
      {(dir / "regular.ttf").string(), ""},
      {(dir / "link.ttf").string(), ""},
      // With a writer present the FIFO would open; it is still no file.
      {(dir / "fifo-with-writer.ttf").string(), notRegular},
      {"/dev/zero", notRegular},
      {"/dev/null", notRegular},
      {dir.string(), notRegular},
      // The host refuses to open a socket at all.
      {socketPath, "", std::errc::no_such_device_or_address},
      {(dir / "fifo.ttf").string(), notRegular},
      {(dir / "missing.ttf").string(), "", std::errc::no_such_file_or_directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto file = File::openReadOnly(c.path);
    ASSERT_EQ(file.has_value(), c.refusal.empty() && c.cause == std::errc{});
    if (!file && c.cause != std::errc{}) {
      EXPECT_EQ(file.error().code, c.cause);
      EXPECT_TRUE(file.error().text.starts_with("open " + c.path + ": ")) << file.error().text;
      continue;
    }
    if (!file) {
      EXPECT_EQ(file.error().text, "open " + c.path + ": " + c.refusal);
      EXPECT_FALSE(file.error().code) << "our own check, no system failure";
      continue;
    }
    // The descriptor reads normally: the non-blocking flag is gone.
    std::array<std::byte, 8> buffer{};
    auto got = file->read(buffer);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, 4u);
  }
  ::close(socketFd);
  ::close(writer);
}

// In a new session, with no controlling terminal, opens a link named like a font to a
// terminal. Exits with 0 when the open is refused and the terminal did not become the session's
// controlling terminal (whose hang-up would end the service), else with a code for what failed.
// Removes the folder of the link on the way out.
[[noreturn]] void openTerminalLinkedAsFont(const fs::path& link) {
  using testkit::exitRemoving;
  const fs::path dir = link.parent_path();
  if (::setsid() < 0) exitRemoving(dir, 2);
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) exitRemoving(dir, 2);
  std::error_code ec;
  fs::create_symlink(::ptsname(terminal), link, ec);
  if (ec) exitRemoving(dir, 2);
  auto file = File::openReadOnly(link.string());
  if (file || file.error().text != "open " + link.string() + ": not a regular file")
    exitRemoving(dir, 3);
  // Opening /dev/tty reaches the controlling terminal; without one it fails.
  if (::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC) >= 0) exitRemoving(dir, 4);
  exitRemoving(dir, 0);
}

TEST(OpenReadOnlyDeathTest, TerminalLinkedAsAFontIsRefusedWithoutBecomingOurs) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const testkit::TempDir temp("terminal");
  const fs::path& dir = temp.path();
  EXPECT_EXIT(openTerminalLinkedAsFont(dir / "x.ttf"), testing::ExitedWithCode(0), "");
}

TEST(OpenReadOnly, RunningOutOfDescriptorsHasItsOwnKind) {
  const testkit::TempDir temp("file-fds");
  const fs::path& dir = temp.path();
  std::ofstream(dir / "a.ttf") << "font";
  auto file = [&] {
    const testkit::DescriptorsExhausted exhausted;
    return File::openReadOnly((dir / "a.ttf").string());
  }();
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(file.error().code, std::errc::too_many_files_open);
  EXPECT_TRUE(file.error().text.starts_with("open " + (dir / "a.ttf").string() + ": "))
      << file.error().text;
}

TEST(CreateCompleteFile, OwnerOnlyAndTheHostsCauses) {
  const testkit::TempDir temp("file-create-posix");
  const fs::path& dir = temp.path();
  std::string text = "0123456789abcdef\n";
  auto path = (dir / "key").string();
  ASSERT_TRUE(createCompleteFile(path, std::as_bytes(std::span(text))));
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  auto again = createCompleteFile(path, std::as_bytes(std::span(text)));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, std::errc::file_exists);
  EXPECT_TRUE(again.error().text.starts_with("create " + path + ": ")) << again.error().text;
  auto missingDir = (dir / "missing" / "key").string();
  auto nowhere = createCompleteFile(missingDir, std::as_bytes(std::span(text)));
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().code, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(nowhere.error().text.starts_with("create " + missingDir + ": "))
      << nowhere.error().text;
}

}  // namespace
}  // namespace vlet
