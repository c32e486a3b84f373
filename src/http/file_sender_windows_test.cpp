// The Windows sender's pieces: where each starts in files past what one half of an OVERLAPPED
// offset holds, and bodies sent in many pieces arriving whole and in order.
#include "http/file_sender_windows.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <chrono>
#include <optional>
#include <random>
#include <string>

#include "testing/temp_file.h"

namespace vlet::http::windows {
namespace {

namespace net = boost::asio;
using net::ip::tcp;

constexpr std::uint64_t kGiB = 1ull << 30;

TEST(FilePieces, OffsetsAndCountsPastFourGiB) {
  struct Case {
    std::uint64_t sent, size;
    FilePiece piece;
  };
  const Case cases[] = {
      {0, 5, {0, 0, 5}},
      {4 * kGiB - 10, 5 * kGiB, {0xFFFFFFF6, 0, kPieceSize}},
      // From 4 GiB on the offset goes on in its high half.
      {4 * kGiB, 5 * kGiB, {0, 1, kPieceSize}},
      {5 * kGiB - 10, 5 * kGiB, {0x3FFFFFF6, 1, 10}},
      {8 * kGiB + 7, 10 * kGiB, {7, 2, kPieceSize}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sent << " of " << c.size);
    const FilePiece piece = nextFilePiece(c.sent, c.size, kPieceSize);
    EXPECT_EQ(piece.offsetLow, c.piece.offsetLow);
    EXPECT_EQ(piece.offsetHigh, c.piece.offsetHigh);
    EXPECT_EQ(piece.count, c.piece.count);
  }
}

std::string randomBytes(std::size_t size) {
  std::mt19937 generator(11);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

TEST(FileSenderWindows, BodiesInManyPiecesArriveWholeAndInOrder) {
  struct Case {
    const char* name;
    std::size_t fileSize;
    std::uint64_t announced;
    std::uint32_t most;
    SendOutcome outcome;
  };
  const Case cases[] = {
      {"pieces of 4 KiB", (100 << 10) + 123, (100 << 10) + 123, 4096, SendOutcome::kComplete},
      {"pieces of the usual size", (300 << 10) + 5, (300 << 10) + 5, kPieceSize,
       SendOutcome::kComplete},
      {"pieces of one byte", 300, 300, 1, SendOutcome::kComplete},
      {"file shorter than announced", 10000, 15000, 4096, SendOutcome::kShort},
      {"empty", 0, 0, 4096, SendOutcome::kComplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = randomBytes(c.fileSize);
    const testkit::TempFile temp("pieces", bytes);
    {
      auto file = File::openReadOnly(temp.path().string());
      ASSERT_TRUE(file) << file.error().text;
      net::io_context io;
      tcp::acceptor acceptor(io, {net::ip::make_address("127.0.0.1"), 0});
      tcp::socket client(io);
      client.connect(acceptor.local_endpoint());
      tcp::socket server = acceptor.accept();

      std::string received;
      net::async_read(client, net::dynamic_buffer(received), net::transfer_exactly(bytes.size()),
                      [](boost::system::error_code, std::size_t) {});
      std::optional<SendOutcome> outcome;
      std::uint64_t written = 0;
      sendFileInPieces(server, *file, 0, c.announced, c.most, written,
                       [&](SendOutcome sent) { outcome = sent; });
      io.run_for(std::chrono::seconds(20));  // only a hang reaches this bound
      EXPECT_EQ(outcome, c.outcome);
      EXPECT_TRUE(received == bytes) << received.size() << " bytes of " << bytes.size();
      EXPECT_EQ(written, bytes.size());
    }
  }
}

}  // namespace
}  // namespace vlet::http::windows
