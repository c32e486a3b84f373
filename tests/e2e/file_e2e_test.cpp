// The font file endpoint: lookup, headers, and the exact bytes of the file as the body.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "fixtures.h"
#include "http_client.h"
#include "service_process.h"

namespace vlet::e2e {
namespace {

namespace fs = std::filesystem;
constexpr int kPort = 31248;

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string fileTarget(const std::string& encodedName) {
  return "/font/file?" + signedQuery("/font/file") + "&fn=" + encodedName;
}

long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

class FileE2E : public testing::Test {
 protected:
  void SetUp() override {
    for (auto name : {"sans-regular.ttf", "serif-italic.otf", "trio.ttc", "empty.ttf",
                      "not-a-font.ttf", "short-ttf-magic.ttf"})
      installFont(system(), name);
    service_.emplace(dir_.path(), standardEnvironment(dir_.path()));
    ASSERT_TRUE(service_->waitUntilListening(kPort)) << service_->standardError();
  }
  fs::path system() const { return systemFontDir(dir_.path()); }

  TempDir dir_;
  std::optional<ServiceProcess> service_;
};

TEST_F(FileE2E, ServesTheFileWithItsSniffedType) {
  struct Case {
    std::string fn, file, type;
  };
  const Case cases[] = {
      {"sans-regular.ttf", "sans-regular.ttf", "font/ttf"},
      {"SERIF-ITALIC.OTF", "serif-italic.otf", "font/otf"},
      {"trio", "trio.ttc", "font/collection"},
      {"short-ttf-magic.ttf", "short-ttf-magic.ttf", "font/ttf"},  // sniffed with zeros after
      {"not-a-font.ttf", "not-a-font.ttf", "application/octet-stream"},
      {"empty.ttf", "empty.ttf", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fn);
    auto reply = request(kPort, "GET", fileTarget(c.fn));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    std::string bytes = fileBytes(system() / c.file);
    EXPECT_EQ(reply->body, bytes);
    EXPECT_EQ(reply->header("Content-Length"), std::to_string(bytes.size()));
    EXPECT_EQ(reply->header("Content-Type"), c.type);
    EXPECT_EQ(reply->header("Content-Disposition"), "attachment; filename=" + c.fn);
    EXPECT_EQ(reply->header("Access-Control-Allow-Origin"), "*");
  }
}

TEST_F(FileE2E, HeadSendsTheHeadersOnly) {
  auto reply = request(kPort, "HEAD", fileTarget("trio.ttc"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200u);
  EXPECT_EQ(reply->header("Content-Length"), std::to_string(fs::file_size(system() / "trio.ttc")));
  EXPECT_EQ(reply->body, "");
}

TEST_F(FileE2E, RequestedNameReachesTheDispositionSanitized) {
  struct Case {
    std::string encoded, disposition;
  };
  const Case cases[] = {
      // The first fn counts; a path is sent whole while the lookup uses its last element.
      {"sans-regular.ttf&fn=trio.ttc", "attachment; filename=sans-regular.ttf"},
      {"%2Fnowhere%2Fsans-regular.ttf", "attachment; filename=/nowhere/sans-regular.ttf"},
      {"dir%0A%2Fsans-regular.ttf", "attachment; filename=dir /sans-regular.ttf"},
      {"sans-regular.ttf%20%20", "attachment; filename=sans-regular.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoded);
    auto reply = request(kPort, "GET", fileTarget(c.encoded));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    EXPECT_EQ(reply->header("Content-Disposition"), c.disposition);
    EXPECT_EQ(reply->body, fileBytes(system() / "sans-regular.ttf"));
  }
}

TEST_F(FileE2E, FailuresUseTheErrorForm) {
  struct Case {
    std::string target, body;
  };
  const Case cases[] = {
      {"/font/file?" + signedQuery("/font/file"), "file name can not be empty\n"},
      {fileTarget(""), "file name can not be empty\n"},
      {"/font/file?fn=sans-regular.ttf", "time wrong\n"},
      {fileTarget("D:%5Cfonts%5CMyFont.TTF"),
       "cannot find font 'MyFont.TTF' in user or system directories\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto reply = request(kPort, "GET", c.target);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500u);
    EXPECT_EQ(reply->body, c.body);
    EXPECT_FALSE(reply->header("Access-Control-Allow-Origin"));
  }
}

// What is not a regular file is never served: a FIFO would pin a worker waiting for a writer,
// a device never ends, and a directory announced a length it never sent.
TEST_F(FileE2E, SpecialFilesAreRefusedWithTheErrorForm) {
  ASSERT_EQ(::mkfifo((system() / "pipe.ttf").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", system() / "zero.ttf");
  fs::create_directory(dir_.path() / "elsewhere");
  fs::create_symlink(dir_.path() / "elsewhere", system() / "dirlink.ttf");
  struct Case {
    std::string fn, path;
  };
  const Case cases[] = {
      {"pipe.ttf", (system() / "pipe.ttf").string()},
      {(system() / "pipe.ttf").string(), (system() / "pipe.ttf").string()},
      {"zero.ttf", (system() / "zero.ttf").string()},
      {"dirlink.ttf", (system() / "dirlink.ttf").string()},
  };
  // More requests than the service has workers: none of them may stay stuck.
  for (int round = 0; round < 3; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.fn);
      auto reply = request(kPort, "GET", fileTarget(c.fn));
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->status, 500u);
      EXPECT_EQ(reply->body, "open " + c.path + ": not a regular file\n");
      EXPECT_FALSE(reply->header("Content-Length").has_value() &&
                   reply->header("Content-Length") != std::to_string(reply->body.size()));
    }
  }
  auto good = request(kPort, "GET", fileTarget("sans-regular.ttf"));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, 200u);
}

// A full path is served only as the listing would list it: not through a link to a directory
// elsewhere, and never by climbing out through such a link with "..".
TEST_F(FileE2E, FullPathDoesNotLeaveTheFontDirectoriesThroughLinks) {
  fs::path elsewhere = dir_.path() / "elsewhere";
  fs::create_directories(elsewhere / "deep");
  std::ofstream(elsewhere / "secret.ttf") << "secret";
  std::ofstream(elsewhere / "sans-regular.ttf") << "not the installed one";
  fs::create_symlink(elsewhere, system() / "dlink");
  fs::create_symlink(elsewhere / "deep", system() / "up");
  struct Case {
    std::string fn;
    unsigned status;
    std::string body;
  };
  const Case cases[] = {
      {(system() / "dlink/secret.ttf").string(), 500,
       "cannot find font 'secret.ttf' in user or system directories\n"},
      {(system() / "up/../sans-regular.ttf").string(), 200,
       fileBytes(system() / "sans-regular.ttf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fn);
    auto reply = request(kPort, "GET", fileTarget(c.fn));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->body, c.body);
  }
}

TEST_F(FileE2E, LargeFileIsStreamedExactlyWithFlatMemory) {
  // 65 MiB of pseudo-random bytes behind a TrueType tag.
  std::string big(65u << 20, '\0');
  std::mt19937_64 random(42);
  for (std::size_t i = 0; i + 8 <= big.size(); i += 8) {
    auto value = random();
    std::memcpy(big.data() + i, &value, 8);
  }
  std::memcpy(big.data(), "\x00\x01\x00\x00", 4);
  std::ofstream(system() / "big.ttf", std::ios::binary) << big;

  long before = residentKiB(service_->pid());
  auto reply = request(kPort, "GET", fileTarget("big.ttf"));
  long after = residentKiB(service_->pid());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->header("Content-Length"), std::to_string(big.size()));
  EXPECT_EQ(reply->header("Content-Type"), "font/ttf");
  EXPECT_TRUE(reply->body == big) << "body differs; size " << reply->body.size();
  // The body never passes through the service's memory whole.
  EXPECT_LT(after - before, 8 * 1024) << before << " KiB before, " << after << " KiB after";
}

TEST_F(FileE2E, ClientHangingUpMidDownloadCostsOnlyItsConnection) {
  std::string big(32u << 20, 'x');
  std::memcpy(big.data(), "OTTO", 4);
  std::ofstream(system() / "big.otf", std::ios::binary) << big;

  // One client asks for the file, reads a little, and hangs up.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::string ask = "GET " + fileTarget("big.otf") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  ASSERT_EQ(::send(fd, ask.data(), ask.size(), 0), static_cast<ssize_t>(ask.size()));
  char some[4096];
  ASSERT_GT(::recv(fd, some, sizeof some, 0), 0);
  std::thread other([&] {
    auto reply = request(kPort, "GET", fileTarget("big.otf"));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->body == big);
  });
  // Hang up hard (a reset) while the service still has most of the file to send: its next
  // write to this socket fails with a broken pipe.
  linger hard{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(fd);
  other.join();
  auto after = request(kPort, "GET", "/font/version?" + signedQuery("/font/version"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200u);
}

}  // namespace
}  // namespace vlet::e2e
