#include "base/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

namespace vlet {
namespace {

namespace fs = std::filesystem;

TEST(ReadWholeFile, ReadsExactlyTheBytesOnDisk) {
  auto dir = fs::temp_directory_path() / ("vlet-file-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (std::size_t size : {0u, 1u, 4096u, 65537u, 1u << 20}) {
    SCOPED_TRACE(size);
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 31 + 7);
    auto path = dir / std::to_string(size);
    std::ofstream(path, std::ios::binary) << text;
    auto read = readWholeFile(path.string());
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_TRUE(*read == text);
  }
  auto missing = readWholeFile((dir / "missing").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text,
            "open " + (dir / "missing").string() + ": No such file or directory");
  auto directory = readWholeFile(dir.string());
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().text, "open " + dir.string() + ": not a regular file");
  fs::remove_all(dir);
}

TEST(ReadWholeFile, StopsAtItsLimit) {
  auto dir = fs::temp_directory_path() / ("vlet-file-limit-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    std::size_t size;
    bool fits;
  };
  for (const Case c : {Case{0, true}, Case{40, true}, Case{41, false}, Case{200000, false}}) {
    SCOPED_TRACE(c.size);
    auto path = dir / "key";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(c.size, 'k');
    auto read = readWholeFile(path.string(), 40);
    ASSERT_EQ(read.has_value(), c.fits);
    if (c.fits) {
      EXPECT_EQ(read->size(), c.size);
    } else {
      EXPECT_EQ(read.error().text, "read " + path.string() + ": larger than 40 bytes");
    }
  }
  fs::remove_all(dir);
}

// A FIFO, a device or a socket named like a file must be refused at once: opening a FIFO for
// reading would otherwise wait for a writer for ever, and a device never ends.
TEST(OpenReadOnly, RefusesAnythingButARegularFile) {
  auto dir = fs::temp_directory_path() / ("vlet-file-kinds-" + std::to_string(::getpid()));
  fs::create_directories(dir);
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
    std::string refusal;  // empty: it opens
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
      {socketPath, "No such device or address"},
      {(dir / "fifo.ttf").string(), notRegular},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto file = File::openReadOnly(c.path);
    ASSERT_EQ(file.has_value(), c.refusal.empty());
    if (!file) {
      EXPECT_EQ(file.error().text, "open " + c.path + ": " + c.refusal);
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
  fs::remove_all(dir);
}

TEST(OpenReadOnly, RunningOutOfDescriptorsHasItsOwnKind) {
  auto dir = fs::temp_directory_path() / ("vlet-file-fds-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "a.ttf") << "font";
  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  auto file = File::openReadOnly((dir / "a.ttf").string());
  for (int fd : held) ::close(fd);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, ErrorKind::kOutOfResources);
  EXPECT_EQ(file.error().text, "open " + (dir / "a.ttf").string() + ": Too many open files");
  fs::remove_all(dir);
}

TEST(CreateCompleteFile, NameIsEitherAbsentOrComplete) {
  auto dir = fs::temp_directory_path() / ("vlet-file-create-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string text = "0123456789abcdef\n";
  auto path = (dir / "key").string();
  ASSERT_TRUE(createCompleteFile(path, std::as_bytes(std::span(text))));
  auto read = readWholeFile(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, text);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // A second creation leaves the first file as it was.
  std::string other = "other";
  auto again = createCompleteFile(path, std::as_bytes(std::span(other)));
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text, "create " + path + ": File exists");
  EXPECT_EQ(*readWholeFile(path), text);

  auto missingDir = (dir / "missing" / "key").string();
  auto nowhere = createCompleteFile(missingDir, std::as_bytes(std::span(other)));
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().text, "create " + missingDir + ": No such file or directory");

  // No temporary file stays behind on either way out.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"key"});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vlet
