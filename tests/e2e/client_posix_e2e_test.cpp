// vlet-client on POSIX hosts: what it does with the things such a file system holds under the
// output's name, what an interrupting signal leaves behind, and `watch`, which runs until one
// comes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child_process_posix.h"
#include "client_scenario.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A FIFO or a symbolic link named as the output stays as it was: the font is not renamed
// over it.
TEST_F(ClientE2E, FileRefusesAnOutputThatIsNotARegularFile) {
  installFont(system(), "sans-regular.ttf");
  start();
  const fs::path fifo = outputs_.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path kept = dir_.path() / "kept.txt";
  std::ofstream(kept) << "kept";
  const fs::path link = outputs_.path() / "link";
  fs::create_symlink(kept, link);
  for (const fs::path& output : {fifo, link}) {
    SCOPED_TRACE(output);
    auto run = client({"file", "sans-regular.ttf", "-o", output.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.standardError,
              "vlet-client: write " + output.string() + ": not a regular file or folder\n");
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(fileBytes(kept), "kept");
  EXPECT_EQ(entries(outputs_.path()), (std::vector<std::string>{"fifo", "link"}));
}

// The size of the download's temporary file in `dir` once it has reached `size` bytes; waits
// for that, up to a hang guard.
bool waitForPartialFile(const fs::path& dir, std::uintmax_t size) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      if (entry.path().filename().string().starts_with("font.ttf.part-") &&
          entry.file_size(ec) == size)
        return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// Ctrl-C, a termination or a hang-up in the middle of a download leaves no partial file, and
// the client ends by that signal.
TEST_F(ClientE2E, AnInterruptedDownloadLeavesNothing) {
  const std::string firstPart(4096, 'x');
  FakeService fake(kPort, [&](const std::string& head) {
    if (head.starts_with("GET /font/hello?")) return helloProof(head, kPort);
    return FakeReply{"HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n" + firstPart, true};
  });
  ASSERT_TRUE(fake.listening());
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const pid_t pid = startChild(
        VLET_CLIENT_EXECUTABLE, {"file", "slow.ttf", "-o", (outputs_.path() / "font.ttf").string()},
        clientEnvironment(dir_.path(), kTestKeyHex), outputs_.path(),
        (dir_.path() / "out.txt").string(), (dir_.path() / "err.txt").string());
    ASSERT_GT(pid, 0);
    const bool started = waitForPartialFile(outputs_.path(), firstPart.size());
    ::kill(pid, signal);
    int waitStatus = 0;
    ASSERT_EQ(::waitpid(pid, &waitStatus, 0), pid);
    ASSERT_TRUE(started) << readText(dir_.path() / "err.txt");
    EXPECT_EQ(exitStatusOf(waitStatus), 128 + signal);
    EXPECT_EQ(entries(outputs_.path()), std::vector<std::string>{});
  }
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Waits until the file holds `text` `count` times, up to a hang guard; false when it never does.
bool waitForText(const fs::path& file, const std::string& text, std::size_t count = 1) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (occurrences(readText(file), text) >= count) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// `watch` prints a line for each batch of changes, keeps watching across a restart of the
// service (which tells it, by the id it carries, that it may have missed something) and ends by
// Ctrl-C.
TEST_F(ClientE2E, WatchPrintsEachChangeUntilInterrupted) {
  installFont(system(), "sans-regular.ttf");
  start();
  const fs::path out = dir_.path() / "out.txt";
  const fs::path err = dir_.path() / "err.txt";
  const pid_t pid =
      startChild(VLET_CLIENT_EXECUTABLE, {"watch"}, clientEnvironment(dir_.path(), kTestKeyHex),
                 outputs_.path(), out.string(), err.string());
  ASSERT_GT(pid, 0);
  // Ends the client however the test ends.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{pid};

  const std::string watching =
      "vlet-client: watching the fonts of the service on port " + std::to_string(kPort) + "\n";
  ASSERT_TRUE(waitForText(err, watching)) << readText(err);
  const fs::path added = installFont(user(), "serif-italic.otf");
  ASSERT_TRUE(waitForText(out, ": 1 changed: " + added.string() + "\n")) << readText(out);
  fs::remove(added);
  ASSERT_TRUE(waitForText(out, ": 1 changed: " + added.string() + "\n", 2)) << readText(out);

  service_->stop();
  ASSERT_TRUE(waitForText(err, "; opening the stream again in 0.5 s\n")) << readText(err);
  start();
  ASSERT_TRUE(waitForText(err, "vlet-client: watching again\n")) << readText(err);
  // The new service's generations start afresh, so the id the client carried is not current.
  ASSERT_TRUE(waitForText(out, ": overflow (something changed)\n")) << readText(out);

  ::kill(pid, SIGINT);
  int waitStatus = 0;
  ASSERT_EQ(::waitpid(pid, &waitStatus, 0), pid);
  reaper.pid = 0;
  EXPECT_EQ(exitStatusOf(waitStatus), 128 + SIGINT);

  // Every line of standard output is a batch, numbered as its event.
  const std::string lines = readText(out);
  const std::string expected = "fonts N: 1 changed: " + added.string() + "\n" +
                               "fonts N: 1 changed: " + added.string() + "\n" +
                               "fonts N: overflow (something changed)\n";
  std::string numbered;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at);
    std::string line = lines.substr(at, end - at + 1);
    const std::size_t colon = line.find(':');
    if (line.starts_with("fonts ") && colon != std::string::npos &&
        line.find_first_not_of("0123456789", 6) == colon)
      line = "fonts N" + line.substr(colon);
    numbered += line;
    at = end == std::string::npos ? lines.size() : end + 1;
  }
  EXPECT_EQ(numbered, expected);
}

}  // namespace
}  // namespace vlet::e2e
