// The font file endpoint: lookup, headers, and the exact bytes of the file as the body. What
// only POSIX hosts can set up (links, FIFOs, devices) is in file_posix_e2e_test.cpp.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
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
class FileE2E : public FontScenario {
 protected:
  void SetUp() override {
    for (auto name : {"sans-regular.ttf", "serif-italic.otf", "trio.ttc", "empty.ttf",
                      "not-a-font.ttf", "short-ttf-magic.ttf"})
      installFont(system(), name);
    start();
  }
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
    expectDownload(*reply, fileBytes(system() / c.file), c.type, c.fn);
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
      // Control bytes are replaced; a space asks for the quoted and the encoded name.
      {"dir%0A%2Fsans-regular.ttf", "attachment; filename=dir_/sans-regular.ttf"},
      {"sans-regular.ttf%20%20",
       "attachment; filename=\"sans-regular.ttf  \"; filename*=UTF-8''sans-regular.ttf%20%20"},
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

  long before = service_->residentKiB();
  auto reply = request(kPort, "GET", fileTarget("big.ttf"));
  long after = service_->residentKiB();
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
  namespace net = boost::asio;
  net::io_context io;
  net::ip::tcp::socket client(io);
  client.connect({net::ip::address_v4::loopback(), kPort});
  std::string ask = "GET " + fileTarget("big.otf") + " HTTP/1.1\r\nHost: x\r\n\r\n";
  net::write(client, net::buffer(ask));
  char some[4096];
  ASSERT_GT(client.read_some(net::buffer(some)), 0u);
  std::thread other([&] {
    auto reply = request(kPort, "GET", fileTarget("big.otf"));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->body == big);
  });
  // Hang up hard (a reset) while the service still has most of the file to send: its next
  // write to this socket fails with a broken pipe.
  client.set_option(net::socket_base::linger(true, 0));
  client.close();
  other.join();
  auto after = request(kPort, "GET", "/font/version?" + signedQuery("/font/version"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200u);
}

}  // namespace
}  // namespace vlet::e2e
