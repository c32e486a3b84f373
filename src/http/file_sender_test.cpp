// The file sender against a client that is already gone: the send must end with an error
// for that connection alone, never take the process down with it.
#include "http/file_sender.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <optional>
#include <string>

#include "testing/temp_file.h"

namespace vlet::http {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

TEST(FileSender, ClientThatHungUpEndsTheSendNotTheProcess) {
  const std::uint64_t size = 16u << 20;
  const testkit::TempFile temp("sender", std::string(size, 'x'));
  auto file = File::openReadOnly(temp.path().string());
  ASSERT_TRUE(file);

  net::io_context io;
  tcp::acceptor acceptor(io, {net::ip::make_address("127.0.0.1"), 0});
  tcp::socket client(io);
  client.connect(acceptor.local_endpoint());
  tcp::socket server = acceptor.accept();
  client.close();  // gone before the first byte: later writes meet a broken pipe

  std::optional<SendOutcome> outcome;
  std::uint64_t written = 0;
  sendFile(server, *file, size, written, [&](SendOutcome sent) { outcome = sent; });
  io.run();
  EXPECT_EQ(outcome, SendOutcome::kFailed);
}

}  // namespace
}  // namespace vlet::http
